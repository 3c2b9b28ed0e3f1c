// The bars' targets, easing and placement.
#include "views/BarMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {

double BarMotion::target(int bar, double t, bool playing)
{
    if (!playing)
        return rest;
    const double w = speeds[size_t(bar)] * 2 * std::numbers::pi;
    const double p = phases[size_t(bar)];
    const double a = std::sin(p + t * w);
    const double b = std::sin(1.3 * p + t * 0.37 * w);
    return ((a * 0.5 + 0.5) * 0.65 + (b * 0.5 + 0.5) * 0.35) * 9 + 3;
}

bool BarMotion::move(Heights &h, double t) const
{
    bool allSettled = true;
    for (int i = 0; i < bars; ++i) {
        const double old = h[size_t(i)];
        const double now = old + (target(i, t, playing) - old) * easing;
        h[size_t(i)] = now;
        if (std::abs(now - old) > settled)
            allSettled = false;
    }
    return allSettled;
}

bool BarMotion::worthDrawing(const Heights &h) const
{
    // A tenth of a point at 60 Hz is below a pixel's antialiasing step, and every frame drawn is
    // a round of X traffic.
    for (int i = 0; i < bars; ++i)
        if (std::abs(h[size_t(i)] - drawn[size_t(i)]) >= repaintStep)
            return true;
    return false;
}

BarMotion::Step BarMotion::advance(int frames, double t)
{
    bool allSettled = false;
    if (ahead_.from == heights && ahead_.frames == frames && ahead_.playing == playing && std::abs(ahead_.t - t) < 1e-9) {
        heights = ahead_.heights; // the last lookahead already moved these very ticks
        allSettled = ahead_.settled;
    } else {
        for (int k = frames - 1; k >= 0; --k) // the skipped ticks at their own times, then this one
            allSettled = move(heights, t - k * tick);
    }
    ahead_.frames = 0;
    Step step;
    step.drawnBefore = drawn;
    step.resting = !playing && allSettled;
    step.draw = step.resting || worthDrawing(heights);
    if (step.draw)
        drawn = heights;
    if (step.resting)
        return step;
    // The ticks until the next one that draws: their motion is kept and replayed then.
    Heights ahead = heights;
    step.nextIn = lookAhead;
    for (int k = 1; k < lookAhead; ++k) {
        const bool settledThen = move(ahead, t + k * tick);
        if ((!playing && settledThen) || worthDrawing(ahead)) {
            step.nextIn = k;
            ahead_ = {heights, ahead, t + k * tick, k, playing, settledThen};
            break;
        }
    }
    return step;
}

QRectF BarMotion::barRect(QSizeF size, int bar, double height)
{
    return QRectF((size.width() - 15.5) / 2 + 4.5 * bar, (size.height() - height) / 2, 2, height);
}

QRect BarMotion::band(QSizeF size, const Heights &a, const Heights &b)
{
    double tallest = 0;
    for (int i = 0; i < bars; ++i)
        tallest = std::max({tallest, a[size_t(i)], b[size_t(i)]});
    return QRectF((size.width() - 15.5) / 2, (size.height() - tallest) / 2, 15.5, tallest).adjusted(-1, -1, 1, 1).toAlignedRect();
}

} // namespace velmora
