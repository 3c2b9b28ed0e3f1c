// One row of the media stack: artwork with the application badge, title, artist · application,
// and play/pause and next buttons. Shows a track; clicks outside the buttons go to the stack.
// Screen readers read it as a list item named by its track and player; pressing it opens that
// player like a click.
#pragma once
#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/Media.h"
#include "views/Accessible.h"
#include "views/SymbolButton.h"

namespace velmora {

class MediaStackRow : public QWidget, public AccessibleView {
public:
    explicit MediaStackRow(QWidget *parent = nullptr);
    QAccessibleInterface *makeAccessible() override;

    SymbolButton *const play;
    SymbolButton *const next;
    std::function<void()> onOpen; // a screen reader pressed the row

    void show(const Track &track, const QImage &image, const QString &appName, const QImage &appIcon, bool last);
    using QWidget::show;

    const std::optional<Track> &track() const { return track_; }
    QString title() const { return title_; }
    QString sub() const { return sub_; }
    const QImage &art() const { return art_; }     // null: the "music.note" placeholder
    const QImage &badge() const { return badge_; }
    bool dividerShown() const { return dividerShown_; }

    // The part of the row that opens the player (everything but the two buttons).
    QRect openArea() const { return QRect(0, 0, std::max(width() - 66, 0), height()); }

    void relayout();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    std::optional<Track> track_;
    QString title_, sub_;
    QImage art_, badge_;
    bool dividerShown_ = true;
};

} // namespace velmora
