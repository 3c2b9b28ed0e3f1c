// Whether the windows on the X server's root (mapped, unmapped, moved, resized, restacked,
// created, destroyed, reparented) may have changed since the last question, from structure
// events on an X connection of its own, and a follower told of every change that can put a
// window above another. Asked only, it listens while asked: the first question after a pause
// starts listening and answers "changed"; two quiet seconds stop it again. Once followed it
// listens for good. Main thread only.
#pragma once
#include <QElapsedTimer>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <vector>
#include <xcb/xcb.h>

namespace velmora::x11 {

// The window an event of the root's substructure says may now lie above others (mapped,
// configured, circulated, reparented), or XCB_NONE. Pure.
xcb_window_t restackedBy(const xcb_generic_event_t *event);

class StackWatch {
public:
    static StackWatch &instance();
    ~StackWatch();

    // True when the stack may have changed since the previous call (always true when the watch
    // cannot listen, so callers read the stack as if there were no watch).
    bool changedSinceAsked();

    // From now on, `follower` runs on the main thread (from the event loop, never inside a
    // question) after windows were mapped, moved, restacked or reparented, with those windows.
    // One follower; false when the watch cannot listen.
    using Follower = std::function<void(const std::vector<xcb_window_t> &)>;
    bool follow(Follower follower);

private:
    StackWatch() = default;
    bool connect();
    bool startListening();
    void stopListening();
    bool drain(); // reads every queued event; true when any arrived
    void readAndTell();

    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    bool listening_ = false;
    bool broken_ = false;
    bool changed_ = false;                 // an event arrived that no question has reported yet
    std::vector<xcb_window_t> restacked_;  // windows that may have come above others, for the follower
    Follower follower_;
    QElapsedTimer lastAsked_;
    QPointer<QTimer> idle_;                 // stops listening after a quiet spell; lives with the application
    QPointer<QSocketNotifier> readable_;    // the follower's wake-up
};

} // namespace velmora::x11
