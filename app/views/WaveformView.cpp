// Sound-bar motion and drawing.
#include "views/WaveformView.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "views/Style.h"

namespace velmora {

WaveformView::WaveformView(QWidget *parent, const Clock &clock)
    : QWidget(parent), clock_(clock), start_(clock.now()), sprites_(white(0.82)),
      timer_([this](int frames) { return advance(frames); })
{
    timer_.setPacedBy(this);
}

void WaveformView::setPlaying(bool playing)
{
    if (playing == playing_)
        return;
    playing_ = playing;
    restart();
}

double WaveformView::target(int bar, double t, bool playing)
{
    if (!playing)
        return rest;
    const double w = speeds[size_t(bar)] * 2 * std::numbers::pi;
    const double p = phases[size_t(bar)];
    const double a = std::sin(p + t * w);
    const double b = std::sin(1.3 * p + t * 0.37 * w);
    return ((a * 0.5 + 0.5) * 0.65 + (b * 0.5 + 0.5) * 0.35) * 9 + 3;
}

void WaveformView::setStill(bool still)
{
    if (still == still_)
        return;
    still_ = still;
    restart();
}

void WaveformView::restart()
{
    catchUp();
    timer_.stop();
    if (still_) { // where the motion would start from: the first moment of the dance, or rest
        for (int i = 0; i < bars; ++i)
            heights_[size_t(i)] = target(i, 0, playing_);
        update(barsBand(drawn_, heights_));
        drawn_ = heights_;
        animating_ = false;
        return;
    }
    animating_ = true;
    if (isVisible())
        timer_.start();
}

void WaveformView::catchUp()
{
    const int skipped = timer_.framesSkipped();
    const double now = clock_.now() - start_;
    for (int k = skipped; k >= 1; --k)
        move(heights_, now - k * FrameTimer::frame);
}

bool WaveformView::move(std::array<double, bars> &heights, double t) const
{
    bool allSettled = true;
    for (int i = 0; i < bars; ++i) {
        const double old = heights[size_t(i)];
        const double now = old + (target(i, t, playing_) - old) * easing;
        heights[size_t(i)] = now;
        if (std::abs(now - old) > settled)
            allSettled = false;
    }
    return allSettled;
}

bool WaveformView::worthDrawing(const std::array<double, bars> &heights) const
{
    // A tenth of a point at 60 Hz is below a pixel's antialiasing step, and every repaint is a
    // round of X traffic.
    for (int i = 0; i < bars; ++i)
        if (std::abs(heights[size_t(i)] - drawn_[size_t(i)]) >= repaintStep)
            return true;
    return false;
}

int WaveformView::advance(int frames)
{
    const double now = clock_.now() - start_;
    bool allSettled = false;
    for (int k = frames - 1; k >= 0; --k) // the skipped ticks at their own times, then this one
        allSettled = move(heights_, now - k * FrameTimer::frame);
    const bool resting = !playing_ && allSettled;
    if (resting || worthDrawing(heights_)) {
        // The band the old and the new bars cover.
        direct_.show(barsBand(drawn_, heights_), [this](QPainter &painter) { paintBars(painter); });
        drawn_ = heights_;
    }
    if (resting) {
        animating_ = false;
        timer_.stop();
        return 1;
    }
    // The ticks until the next one that draws: their motion is kept and replayed then.
    std::array<double, bars> ahead = heights_;
    for (int k = 1; k < lookAhead; ++k) {
        const bool settledThen = move(ahead, now + k * FrameTimer::frame);
        if ((!playing_ && settledThen) || worthDrawing(ahead))
            return k;
    }
    return lookAhead;
}

QRectF WaveformView::barRect(int bar) const
{
    const double h = heights_[size_t(bar)];
    return QRectF((width() - 15.5) / 2 + 4.5 * bar, (height() - h) / 2, 2, h);
}

QRect WaveformView::barsBand(const std::array<double, bars> &a, const std::array<double, bars> &b) const
{
    double tallest = 0;
    for (int i = 0; i < bars; ++i)
        tallest = std::max({tallest, a[size_t(i)], b[size_t(i)]});
    // One point of margin for the anti-aliased edges.
    return QRectF((width() - 15.5) / 2, (height() - tallest) / 2, 15.5, tallest).adjusted(-1, -1, 1, 1).toAlignedRect();
}

void WaveformView::paintEvent(QPaintEvent *event)
{
    direct_.keepBackground(event);
    QPainter painter(this);
    paintBars(painter);
}

void WaveformView::paintBars(QPainter &painter)
{
    // Copied from pre-rendered bars: rasterizing four rounded bars anti-aliased was two thirds
    // of a frame's cost.
    const double ratio = painter.device()->devicePixelRatioF();
    for (int i = 0; i < bars; ++i)
        sprites_.draw(painter, barRect(i), ratio);
}

void WaveformView::showEvent(QShowEvent *)
{
    if (animating_)
        timer_.start();
}

void WaveformView::hideEvent(QHideEvent *)
{
    catchUp();
    timer_.stop(); // a hidden pill costs nothing; the motion resumes when it shows again
}

} // namespace velmora
