// The sound bars' motion apart from any widget: where each bar stands, where it was drawn last,
// and what one 60 Hz tick does. The pill's view runs it on the main thread; on X11, while the bars
// dance, a thread of their own runs a copy and hands it back (WaveformView).
#pragma once
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <array>

namespace velmora {

struct BarMotion {
    static constexpr int bars = 4;
    static constexpr double rest = 3;          // resting height, points
    static constexpr double easing = 0.18;     // share of the way to the target per tick
    static constexpr double settled = 0.02;    // a bar moving no more than this has settled
    static constexpr double repaintStep = 0.5; // points a bar moves before it is drawn again
    static constexpr std::array<double, bars> speeds{1.15, 0.85, 1.35, 0.95}; // cycles per second
    static constexpr std::array<double, bars> phases{0.0, 1.9, 0.8, 2.7};     // radians
    static constexpr int lookAhead = 60;       // ticks looked ahead at most
    static constexpr double tick = 1.0 / 60;   // seconds

    using Heights = std::array<double, bars>;

    // Where bar i heads at t seconds after the motion began: a fast and a slow sine mixed 65 : 35
    // between 3 and 12 pt while playing; 3 at rest.
    static double target(int bar, double t, bool playing);

    // One tick at t: every bar moves 18 % of the way to its target; true when every bar settled.
    bool move(Heights &h, double t) const;
    // Whether `h` differs from the drawn heights enough to be drawn again.
    bool worthDrawing(const Heights &h) const;

    struct Step {
        bool draw = false;    // the heights moved far enough (or came to rest): draw them
        bool resting = false; // nothing plays and every bar settled: the tick may stop
        int nextIn = 1;       // ticks until the next one that draws; those between change no pixel
        Heights drawnBefore{}; // the heights on screen until this step draws
    };
    // `frames` ticks, the last one at t (the skipped ones at their own times). When the step
    // draws, `drawn` becomes the new heights, which the caller then draws.
    Step advance(int frames, double t);

    // Bar i's rectangle at `height` in a view of `size` (points), and the rectangle that holds
    // every bar at the heights in a and in b, with a point of margin for anti-aliased edges.
    static QRectF barRect(QSizeF size, int bar, double height);
    static QRect band(QSizeF size, const Heights &a, const Heights &b);

    Heights heights{rest, rest, rest, rest};
    Heights drawn{rest, rest, rest, rest}; // the heights painted last
    bool playing = false;

private:
    // Where the last lookahead found the next drawn tick: the heights it started from, the
    // heights then, its time and distance. A call for exactly those ticks takes them as they are
    // (the sines are most of a tick's cost).
    struct Ahead {
        Heights from{}, heights{};
        double t = 0;
        int frames = 0;
        bool playing = false, settled = false;
    } ahead_;
};

} // namespace velmora
