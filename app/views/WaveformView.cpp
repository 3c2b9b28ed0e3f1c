// Sound-bar ticks, drawing, and the hand-over of the dance to the bars' own thread.
#include "views/WaveformView.h"

#include <QPaintEvent>
#include <QPainter>

#include "views/Style.h"

namespace velmora {

namespace {
// The dance as the bars' own thread runs it: a copy of the motion and sprites of its own. Its
// time moves by whole ticks from where the view handed it over, so the ticks its lookahead
// skips are exactly the ones that would draw nothing: read from a clock, a wake a little late
// may find the bars short of a visible step and wake again for the next tick.
class BarsAside : public AsideAnimation::Frames {
public:
    BarsAside(const BarMotion &motion, const BarSprites &sprites, double t, QSizeF size, double ratio)
        : motion(motion), sprites_(sprites), t_(t), size_(size), ratio_(ratio)
    {
    }

    std::pair<QRect, int> advance(int frames) override
    {
        t_ += frames * BarMotion::tick;
        const BarMotion::Step step = motion.advance(frames, t_);
        QRect rows;
        if (step.draw) { // whole rows of the view, a device row of margin for rounding
            const QRect band = BarMotion::band(size_, step.drawnBefore, motion.heights);
            rows = QRectF(0, band.y() * ratio_, size_.width() * ratio_, band.height() * ratio_).toAlignedRect().adjusted(0, -1, 0, 1);
        }
        return {rows, step.nextIn};
    }

    void draw(QImage &frame, const QRect &) override
    {
        for (int i = 0; i < BarMotion::bars; ++i)
            sprites_.blend(frame, BarMotion::barRect(size_, i, motion.heights[size_t(i)]), ratio_);
    }

    BarMotion motion;

private:
    BarSprites sprites_;
    double t_; // seconds since the view began, at the last tick
    const QSizeF size_;
    const double ratio_;
};
} // namespace

WaveformView::WaveformView(QWidget *parent, const Clock &clock)
    : QWidget(parent), clock_(clock), start_(clock.now()), sprites_(white(0.82)),
      timer_([this](int frames) { return advance(frames); })
{
    timer_.setPacedBy(this);
}

void WaveformView::setPlaying(bool playing)
{
    if (playing == motion_.playing)
        return;
    reclaim();
    motion_.playing = playing;
    restart();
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
    reclaim();
    catchUp();
    timer_.stop();
    if (still_) { // where the motion would start from: the first moment of the dance, or rest
        for (int i = 0; i < bars; ++i)
            motion_.heights[size_t(i)] = target(i, 0, motion_.playing);
        update(BarMotion::band(size(), motion_.drawn, motion_.heights));
        motion_.drawn = motion_.heights;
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
        motion_.move(motion_.heights, now - k * FrameTimer::frame);
}

int WaveformView::advance(int frames)
{
    const BarMotion::Step step = motion_.advance(frames, clock_.now() - start_);
    if (step.draw) // the band the old and the new bars cover
        direct_.show(BarMotion::band(size(), step.drawnBefore, motion_.heights), [this](QPainter &painter) { paintBars(painter); });
    if (step.resting) {
        animating_ = false;
        timer_.stop();
        return 1;
    }
    if (step.draw && motion_.playing && handAside()) {
        timer_.stop();
        return 1;
    }
    return step.nextIn;
}

bool WaveformView::handAside()
{
    if (still_ || !isVisible())
        return false;
    auto frames = std::make_unique<BarsAside>(motion_, sprites_, clock_.now() - start_, QSizeF(size()), devicePixelRatioF());
    return direct_.runAside(std::move(frames), [this] {
        if (reclaim() && animating_ && isVisible())
            timer_.start(); // the display failed the thread: the dance goes on here
    });
}

bool WaveformView::reclaim(const QRegion &repainting)
{
    std::unique_ptr<AsideAnimation::Frames> frames = direct_.takeBack(repainting);
    if (!frames)
        return false;
    motion_ = static_cast<BarsAside &>(*frames).motion;
    return true;
}

QRectF WaveformView::barRect(int bar) const
{
    return BarMotion::barRect(size(), bar, motion_.heights[size_t(bar)]);
}

void WaveformView::paintEvent(QPaintEvent *event)
{
    // A repaint of the bars' area (theirs or their parents'): the thread's background is gone.
    if (reclaim(event->region()) && animating_ && isVisible())
        timer_.start();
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
    reclaim();
    catchUp();
    timer_.stop(); // a hidden pill costs nothing; the motion resumes when it shows again
}

} // namespace velmora
