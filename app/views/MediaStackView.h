// The media stack: one row per track, top to bottom, 46 pt each. Reports a row's play/pause,
// next and open through callbacks with the row's track; never talks to players itself. Screen
// readers read it as a list.
#pragma once
#include <QHash>
#include <QImage>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/Media.h"
#include "views/Accessible.h"
#include "views/MediaStackRow.h"

namespace velmora {

class MediaStackView : public QWidget, public AccessibleView {
public:
    using Row = MediaStackRow;
    static constexpr double rowHeight = 46;

    explicit MediaStackView(QWidget *parent = nullptr);
    QAccessibleInterface *makeAccessible() override;

    std::function<void(const Track &)> onPlayPause, onNext, onOpen;
    // The small badge of a row (the site icon of a browser tab); a null image falls back to the
    // application's icon.
    std::function<QImage(const Track &)> badgeFor;
    // Display name and icon of an application by its identifier (the system's Now Playing lookups).
    std::function<QString(const QString &)> appName;
    std::function<QImage(const QString &)> appIcon;
    // Called when the number of rows changed, so the owner can resize the stack.
    std::function<void()> onRowsChanged;

    QList<Row *> rows;

    // Rows are rebuilt only when their number changes; otherwise refilled in place.
    void update(const QList<Track> &tracks, const QHash<QString, QImage> &images);
    using QWidget::update;

    void relayout();
    void playTapped(QAbstractButton *button);
    void nextTapped(QAbstractButton *button);
    void openTapped(const Row *row);

    // The application name shown in a row.
    QString rowAppName(const Track &track) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

} // namespace velmora
