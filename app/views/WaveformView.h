// The pill's four sound bars: they dance while playing and sink to rest when paused. The 60 Hz
// tick runs only while the bars move and the view is on screen; time comes from the injected clock.
// Held still (less motion), they stand at a fixed pattern while playing and at rest when paused.
#pragma once
#include <QWidget>
#include <array>

#include "base/Clock.h"
#include "views/BarSprites.h"
#include "views/DirectBand.h"
#include "views/FrameTimer.h"

namespace velmora {

class WaveformView : public QWidget {
public:
    static constexpr int bars = 4;
    static constexpr double rest = 3;          // resting height, points
    static constexpr double easing = 0.18;     // share of the way to the target per tick
    static constexpr double settled = 0.02;    // a bar moving no more than this has settled
    static constexpr double repaintStep = 0.5; // points a bar moves before it is drawn again
    static constexpr std::array<double, bars> speeds{1.15, 0.85, 1.35, 0.95}; // cycles per second
    static constexpr std::array<double, bars> phases{0.0, 1.9, 0.8, 2.7};     // radians

    explicit WaveformView(QWidget *parent = nullptr, const Clock &clock = Clock::system());

    bool isPlaying() const { return playing_; }
    // A different value restarts the animation; the same value does nothing.
    void setPlaying(bool playing);
    // Still: no motion and no tick; the bars jump to where they stand.
    void setStill(bool still);
    bool isStill() const { return still_; }

    const std::array<double, bars> &heights() const { return heights_; }
    const std::array<double, bars> &drawnHeights() const { return drawn_; } // as painted last
    // True while the bars still have to move (playing, or sinking to rest).
    bool isAnimating() const { return animating_; }
    bool isTicking() const { return timer_.isActive(); }

    // Where bar i heads at t seconds after the view was made: a fast and a slow sine mixed
    // 65 : 35 between 3 and 12 pt while playing; 3 at rest.
    static double target(int bar, double t, bool playing);

    // (Re)starts the tick.
    void restart();
    // One tick: every bar moves 18 % of the way to its target; the tick stops once the bars
    // have settled and nothing plays.
    void step() { advance(1); }
    // `frames` ticks, the last one now. Returns in how many ticks a bar will have moved far
    // enough to be drawn again (or the bars come to rest): the ticks between change no pixel.
    int advance(int frames);
    static constexpr int lookAhead = 60; // ticks looked ahead at most

    // Bar i's rectangle in Qt coordinates.
    QRectF barRect(int bar) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Applies the motion of the ticks the timer slept through (they drew nothing), before the
    // timer stops or starts afresh.
    void catchUp();
    // One tick of the motion at t seconds after the start; true when every bar has settled.
    bool move(std::array<double, bars> &heights, double t) const;
    // Whether heights differ from the drawn ones enough to be drawn again.
    bool worthDrawing(const std::array<double, bars> &heights) const;
    // The rectangle that holds every bar at the heights in a and in b.
    QRect barsBand(const std::array<double, bars> &a, const std::array<double, bars> &b) const;
    void paintBars(QPainter &painter);

    const Clock &clock_;
    double start_;
    std::array<double, bars> heights_{rest, rest, rest, rest};
    std::array<double, bars> drawn_{rest, rest, rest, rest}; // the heights painted last
    bool playing_ = false;
    bool still_ = false;
    bool animating_ = false; // the tick is wanted; it runs only while visible
    BarSprites sprites_;
    DirectBand direct_{this}; // each moved frame goes straight to the screen
    FrameTimer timer_;
};

} // namespace velmora
