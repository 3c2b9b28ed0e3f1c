// The injectable clock. Hover timing, staleness, the watchdog and token expiry all read time
// through it, so tests step a fake clock instead of sleeping.
#pragma once
#include <atomic>

namespace velmora {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary fixed moment; never goes backwards.
    virtual double now() const = 0;

    // The real monotonic clock, shared by the whole process.
    static Clock &system();
};

// A clock that moves only when told to. Used by tests and benchmarks. Other threads (the
// watchdog's, a hover ticker's) may read it while the test moves it.
class ManualClock : public Clock {
public:
    explicit ManualClock(double start = 1000.0) : t_(start) {}
    double now() const override { return t_.load(); }
    void advance(double seconds) { t_.store(t_.load() + seconds); }
    void set(double seconds) { t_.store(seconds); }

private:
    std::atomic<double> t_;
};

} // namespace velmora
