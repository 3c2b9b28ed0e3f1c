// The background timer's thread: sleeps to each deadline on the steady clock, so a late call
// does not shift the ones after it.
#include "base/BackgroundTimer.h"

#include <chrono>

#include "base/ThreadName.h"

namespace velmora {

BackgroundTimer::BackgroundTimer(const char *name, double firstDelay, double interval, std::function<void()> fire)
{
    using namespace std::chrono;
    const auto step = duration_cast<steady_clock::duration>(duration<double>(interval));
    auto next = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(firstDelay));
    thread_ = std::thread([this, name, step, next, fire = std::move(fire)]() mutable {
        nameThisThread(name);
        std::unique_lock lock(mutex_);
        while (!stop_.wait_until(lock, next, [this] { return stopping_; })) {
            lock.unlock();
            fire();
            lock.lock();
            next += step;
            if (const auto now = steady_clock::now(); next < now)
                next = now + step; // slept through several beats (a suspended machine): no burst
        }
    });
}

BackgroundTimer::~BackgroundTimer()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    thread_.join();
}

} // namespace velmora
