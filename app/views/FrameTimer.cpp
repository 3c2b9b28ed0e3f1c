// The frame timer: one precise single shot per tick, each aimed at its own 1/60 s mark.
#include "views/FrameTimer.h"

#include <algorithm>
#include <cmath>

namespace velmora {

FrameTimer::FrameTimer(std::function<void()> tick) : tick_(std::move(tick))
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
}

int FrameTimer::delayToNext(double elapsed, qint64 done)
{
    const double next = double(done + 1) * frame;
    return std::max(0, int(std::ceil((next - elapsed) * 1000 - 1e-6)));
}

void FrameTimer::start()
{
    started_.start();
    done_ = 0;
    timer_.start(delayToNext(0, 0));
}

void FrameTimer::stop() { timer_.stop(); }

void FrameTimer::fire()
{
    ++done_;
    double elapsed = double(started_.nsecsElapsed()) / 1e9;
    if (elapsed - double(done_) * frame > 2 * frame) {
        // Far behind (a busy main thread): count afresh rather than catch up in a burst.
        started_.start();
        done_ = 0;
        elapsed = 0;
    }
    timer_.start(delayToNext(elapsed, done_));
    tick_(); // last: the tick may stop the timer
}

} // namespace velmora
