// Where the panel's and the sensor's windows appear when Qt's own windows cannot be placed: on the
// native Wayland route they become layer surfaces. The top space, the window-system facts and the
// pointer ask here first; on every other route no host is active and they work as before.
#pragma once
#include "platform/Pointer.h"

class QWidget;

namespace velmora {

class SurfaceHost {
public:
    virtual ~SurfaceHost() = default;

    // The active host, or null (X11, XWayland, offscreen). Set once at start, before the panel.
    static SurfaceHost *active();
    // Made active for as long as it lives.
    static void setActive(SurfaceHost *host);

    // Takes a top-level window before it is first shown: from then on it appears as a surface of
    // this host at `level` (a higher level stays above a lower one), never as a Qt window.
    virtual void adopt(QWidget *window, int level) = 0;
    // The window's surface is configured and shows a frame (nothing lies above the overlay).
    virtual bool isOnScreen(const QWidget *window) const = 0;
    // False while the window's surface holds a frame the compositor has not asked to follow
    // (a hidden or sleeping output): animations drawn in it wait.
    virtual bool wantsFrames(const QWidget *window) const = 0;
    // The pointer as our surfaces last saw it: where, in Qt global coordinates, and the buttons
    // held (known while it is over a surface and through a drag that began on one). Safe from any
    // thread: the hover ticker samples on its own.
    virtual Pointer::Sample pointer() const = 0;
};

} // namespace velmora
