// The frame timer: one precise single shot per tick, each aimed at its own 1/60 s mark.
#include "views/FrameTimer.h"

#include "views/TopSpaceWindow.h"

#include <algorithm>
#include <cmath>

namespace velmora {

FrameTimer::FrameTimer(Tick tick) : tick_(std::move(tick))
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
}

int FrameTimer::delayTo(double elapsed, qint64 mark)
{
    const double at = double(mark) * frame;
    return std::max(0, int(std::ceil((at - elapsed) * 1000 - 1e-6)));
}

void FrameTimer::start()
{
    ++runs_;
    started_.start();
    done_ = 0;
    next_ = 1;
    timer_.start(delayTo(0, next_));
}

void FrameTimer::stop()
{
    ++runs_;
    timer_.stop();
}

int FrameTimer::framesSkipped() const
{
    if (!timer_.isActive())
        return 0;
    const qint64 passed = qint64(std::floor(elapsed() / frame)) - done_;
    return int(std::clamp<qint64>(passed, 0, next_ - done_ - 1));
}

void FrameTimer::fire()
{
    const qint64 frames = next_ - done_;
    done_ = next_;
    if (elapsed() - double(done_) * frame > 2 * frame) {
        // Far behind (a busy main thread): count afresh rather than catch up in a burst.
        started_.start();
        done_ = 0;
    }
    if (const TopSpaceWindow *window = TopSpaceWindow::of(pacedBy_); window && !window->wantsFrames()) {
        // The compositor shows nothing new now: the animation holds, and goes on from here.
        next_ = done_ + 1;
        timer_.start(delayTo(elapsed(), next_));
        return;
    }
    const quint64 run = runs_;
    const int wanted = tick_(int(frames));
    if (run != runs_)
        return; // the tick stopped or restarted the timer
    next_ = done_ + std::max(1, wanted);
    timer_.start(delayTo(elapsed(), next_));
}

} // namespace velmora
