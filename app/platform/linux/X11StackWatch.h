// Whether the windows on the X server's root (mapped, unmapped, moved, resized, restacked,
// created, destroyed, reparented) may have changed since the last question, from structure
// events on an X connection of its own. It listens only while asked: the first question after a
// pause starts listening and answers "changed"; two quiet seconds stop it again, so a closed
// panel receives no events. Main thread only.
#pragma once
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <xcb/xcb.h>

namespace velmora::x11 {

class StackWatch {
public:
    static StackWatch &instance();
    ~StackWatch();

    // True when the stack may have changed since the previous call (always true when the watch
    // cannot listen, so callers read the stack as if there were no watch).
    bool changedSinceAsked();

private:
    StackWatch() = default;
    bool startListening();
    void stopListening();
    bool drain(); // reads every queued event; true when any arrived

    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    bool listening_ = false;
    bool broken_ = false;
    QElapsedTimer lastAsked_;
    QPointer<QTimer> idle_; // stops listening after a quiet spell; lives with the application
};

} // namespace velmora::x11
