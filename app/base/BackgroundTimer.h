// A repeating timer on a thread of its own, for a beat that must not depend on the main thread's
// timers (the watchdog). The callback runs on that thread and must hand its work to the main
// thread. Stops and joins when destroyed.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace velmora {

class BackgroundTimer {
public:
    // First call `firstDelay` seconds from now, then every `interval` seconds, on a thread named
    // `name` (at most 15 bytes are kept).
    BackgroundTimer(const char *name, double firstDelay, double interval, std::function<void()> fire);
    ~BackgroundTimer();
    BackgroundTimer(const BackgroundTimer &) = delete;
    BackgroundTimer &operator=(const BackgroundTimer &) = delete;

private:
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace velmora
