// The 60 Hz tick of animations that move a fixed step per frame (the scrolling title, the sound
// bars). A timer counts whole milliseconds, so 1000 / 60 would fire every 16 ms (62.5 Hz, 4 %
// fast); this one aims each shot at its own 1/60 s mark since it started, so the ticks average
// exactly 60 a second. An animation whose next frames would change no pixel says so, and the
// timer sleeps through them: the frames still count, the process just does not wake for them.
// Where a compositor paces the frames, a timer paced by a widget holds its animation while the
// widget's top-space window (TopSpaceWindow) says its surface wants no frame.
#pragma once
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace velmora {

class FrameTimer {
public:
    static constexpr double frame = 1.0 / 60; // seconds

    // Called with how many frames have passed since its last call (1 unless it skipped some);
    // returns in how many frames it next has something to show (1: the next frame).
    using Tick = std::function<int(int frames)>;

    explicit FrameTimer(Tick tick);

    // The widget the animation draws in: its window's pacing holds the ticks.
    void setPacedBy(QWidget *widget) { pacedBy_ = widget; }

    void start(); // (re)starts counting frames from now
    void stop();
    bool isActive() const { return timer_.isActive(); }
    // Frames whose marks have passed since the tick's last call while it slept through them.
    int framesSkipped() const;

    // Milliseconds from `elapsed` seconds after the start to the mark of tick `mark`.
    static int delayTo(double elapsed, qint64 mark);

private:
    void fire();
    double elapsed() const { return double(started_.nsecsElapsed()) / 1e9; }

    Tick tick_;
    QTimer timer_;
    QElapsedTimer started_;
    qint64 done_ = 0; // the frames counted so far
    qint64 next_ = 1; // the frame the tick is due at
    quint64 runs_ = 0; // changes with every start and stop
    QPointer<QWidget> pacedBy_;
};

} // namespace velmora
