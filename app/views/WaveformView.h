// The pill's four sound bars: they dance while playing and sink to rest when paused. The 60 Hz
// tick runs only while the bars move and the view is on screen; time comes from the injected clock.
// Held still (less motion), they stand at a fixed pattern while playing and at rest when paused.
// On X11 the dance runs on a thread of its own (AsideAnimation) while nothing else changes.
#pragma once
#include <QWidget>
#include <array>

#include "base/Clock.h"
#include "views/BarMotion.h"
#include "views/BarSprites.h"
#include "views/DirectBand.h"
#include "views/FrameTimer.h"

namespace velmora {

class WaveformView : public QWidget {
public:
    static constexpr int bars = BarMotion::bars;
    static constexpr double rest = BarMotion::rest;
    static constexpr std::array<double, bars> speeds = BarMotion::speeds;
    static constexpr std::array<double, bars> phases = BarMotion::phases;

    explicit WaveformView(QWidget *parent = nullptr, const Clock &clock = Clock::system());

    bool isPlaying() const { return motion_.playing; }
    // A different value restarts the animation; the same value does nothing.
    void setPlaying(bool playing);
    // Still: no motion and no tick; the bars jump to where they stand.
    void setStill(bool still);
    bool isStill() const { return still_; }

    const BarMotion::Heights &heights() const { return motion_.heights; }
    const BarMotion::Heights &drawnHeights() const { return motion_.drawn; } // as painted last
    // True while the bars still have to move (playing, or sinking to rest).
    bool isAnimating() const { return animating_; }
    // The tick runs, on the main thread or on the bars' own (X11, while they dance).
    bool isTicking() const { return timer_.isActive() || direct_.runsAside(); }

    // Where bar i heads at t seconds after the view was made.
    static double target(int bar, double t, bool playing) { return BarMotion::target(bar, t, playing); }

    // (Re)starts the tick.
    void restart();
    // One tick: every bar moves 18 % of the way to its target; the tick stops once the bars
    // have settled and nothing plays.
    void step() { advance(1); }
    // `frames` ticks, the last one now. Returns in how many ticks a bar will have moved far
    // enough to be drawn again (or the bars come to rest): the ticks between change no pixel.
    int advance(int frames);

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
    // Hands the dance to the bars' own thread, where the display can put from one; true when it
    // runs there now.
    bool handAside();
    // Takes it back, the motion as the thread left it; true when it ran aside. `repainting` is
    // what Qt paints afresh now.
    bool reclaim(const QRegion &repainting = {});
    void paintBars(QPainter &painter);

    const Clock &clock_;
    double start_;
    BarMotion motion_;
    bool still_ = false;
    bool animating_ = false; // the tick is wanted; it runs only while visible
    BarSprites sprites_;
    DirectBand direct_{this}; // each moved frame goes straight to the screen
    FrameTimer timer_;
};

} // namespace velmora
