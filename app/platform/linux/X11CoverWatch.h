// What may cover a screen on X11, from the X server's events on a connection of its own: the
// active window (the root's _NET_ACTIVE_WINDOW) and its _NET_WM_STATE, and other programs'
// override-redirect windows mapped, moved or unmapped on the root. Tells its follower when the
// answer may have changed (never polls) and reads the windows when asked. Main thread only.
#pragma once
#include <QPointer>
#include <QRect>
#include <QSocketNotifier>
#include <functional>
#include <vector>
#include <xcb/xcb.h>

#include "core/ScreenCover.h"

namespace velmora::x11 {

class CoverWatch {
public:
    static CoverWatch &instance();
    ~CoverWatch();

    // From now on `changed` runs from the event loop after the active window, its state or an
    // unmanaged window on the root changed. False when the X server cannot be watched.
    bool follow(std::function<void()> changed);
    // The active window when it is full screen, and every other program's shown override-redirect
    // window, in root pixels (device pixels, top-left origin); empty when nothing can be read.
    struct Seen {
        QRect frame;
        bool fullScreenState = false;
        bool overrideRedirect = false;
    };
    std::vector<Seen> read();

private:
    CoverWatch() = default;
    bool connect();
    void followActive();
    void readEvents();
    bool concerns(const xcb_generic_event_t *event) const;

    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_window_t active_ = XCB_NONE;
    xcb_atom_t activeAtom_ = XCB_NONE, stateAtom_ = XCB_NONE, fullScreenAtom_ = XCB_NONE;
    bool broken_ = false;
    bool tellPending_ = false;
    std::function<void()> changed_;
    QPointer<QSocketNotifier> readable_;
};

} // namespace velmora::x11
