// The 60 Hz tick of animations that move a fixed step per frame (the scrolling title, the sound
// bars). A timer counts whole milliseconds, so 1000 / 60 would fire every 16 ms (62.5 Hz, 4 %
// fast); this one aims each shot at the next 1/60 s mark since it started, so the ticks average
// exactly 60 a second.
#pragma once
#include <QElapsedTimer>
#include <QTimer>
#include <functional>

namespace velmora {

class FrameTimer {
public:
    static constexpr double frame = 1.0 / 60; // seconds

    explicit FrameTimer(std::function<void()> tick);

    void start(); // (re)starts counting frames from now
    void stop();
    bool isActive() const { return timer_.isActive(); }

    // Milliseconds from `elapsed` seconds after the start to the mark of tick `done` + 1.
    static int delayToNext(double elapsed, qint64 done);

private:
    void fire();

    std::function<void()> tick_;
    QTimer timer_;
    QElapsedTimer started_;
    qint64 done_ = 0;
};

} // namespace velmora
