// The open panel's content: the top band (player strip, like, pill and gear buttons) and the body
// with artwork, scrolling title, subtitle, times, progress bar and playback buttons, or a message;
// the right column with statistics or the launcher; the media stack in stack mode.
// Every control has a name and a role for screen readers; the names follow the state.
// Turns user actions into on... callbacks; never talks to players itself.
#pragma once
#include <QImage>
#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <optional>

#include "base/Clock.h"
#include "views/Accessible.h"
#include "core/Media.h"
#include "core/SystemSnapshot.h"
#include "views/AppsView.h"
#include "views/ArtworkView.h"
#include "views/MarqueeLabel.h"
#include "views/MediaStackView.h"
#include "core/PanelMode.h"
#include "views/PlayerLayout.h"
#include "views/PlayerStrip.h"
#include "views/ProgressBar.h"
#include "views/PushButton.h"
#include "views/StatRow.h"
#include "views/SymbolButton.h"
#include "views/TextLabel.h"

namespace velmora {

class PlayerView : public QWidget, public AccessibleView {
public:
    explicit PlayerView(QWidget *parent = nullptr, const Clock &clock = Clock::system());
    QAccessibleInterface *makeAccessible() override;

    std::function<void()> onPlayPause, onNext, onPrevious, onOpenSource;
    std::function<void(double)> onSeek; // absolute seconds
    std::function<void()> onSettings, onLike, onTogglePill, onSelectStack;
    std::function<void(const QString &)> onSelectPlayer;
    // Display name of an application by identifier (the system's Now Playing lookup).
    std::function<QString(const QString &)> appName;

    QWidget *const body;
    ArtworkView *const artwork;
    MarqueeLabel *const title;
    TextLabel *const subtitle;
    TextLabel *const elapsed;
    TextLabel *const remaining;
    ProgressBar *const bar;
    SymbolButton *const prevButton;
    SymbolButton *const playButton;
    SymbolButton *const nextButton;
    PushButton *const openButton;
    StatRow *const cpuRow;
    StatRow *const ramRow;
    StatRow *const diskRow;
    AppsView *const apps;
    SymbolButton *const gearButton;
    SymbolButton *const likeButton;
    PlayerStrip *const strip;
    QScrollArea *const stackScroll;
    MediaStackView *const stack;
    SymbolButton *const pillButton;

    static constexpr double rightWidth = 118;

    // Shows a track; the same track (by key) without an image keeps the artwork on screen.
    void show(const Track &track, const QImage &artworkImage);
    // Shows a title, a detail of up to two lines and, with a button title, the open button.
    void showMessage(const QString &title, const QString &detail, const std::optional<QString> &button);
    // Moves times and bar to `position` seconds; ignored without a track or while dragging.
    void updatePosition(double position);
    // The progress bar's width in device pixels: how finely the position shows on it.
    double barPixels() const;
    void setPlaying(bool playing);
    void setLiked(std::optional<bool> liked);
    void setPillShown(bool shown);
    // Statistics rows: fractions, rounded percentages and the disk detail.
    void show(const SystemSnapshot &stats);
    using QWidget::show;

    // "3:07" or "1:02:03"; negative and non-finite seconds show as 0:00.
    static QString clock(double seconds);

    const std::optional<Track> &currentTrack() const { return currentTrack_; }
    PanelMode mode() const { return mode_; }
    // Stack mode hides the body and shows the stack; player mode the opposite.
    void setMode(PanelMode mode);
    double topInset() const { return topInset_; }
    void setTopInset(double inset);
    double notchWidth() const { return notchWidth_; }
    void setNotchWidth(double width);
    QString rightSide() const { return rightSide_; }
    // "stats", "apps" or anything else (nothing): the column's room and which of rows or
    // launcher is visible.
    void setRightSide(const QString &side);

    // Places every child from the layout table.
    void relayout();
    PlayerLayout currentLayout() const;
    int layoutPasses() const { return layoutPasses_; }

    // A click here opens the player: the artwork, title or subtitle, in player mode only.
    bool isOpenTarget(const QPointF &point) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void showPlaceholder(const QString &symbol);
    void setTrackControlsVisible(bool visible);

    std::optional<Track> currentTrack_;
    PanelMode mode_ = PanelMode::player;
    double topInset_ = 0;
    double notchWidth_ = 180;
    QString rightSide_;
    int layoutPasses_ = 0;
};

} // namespace velmora
