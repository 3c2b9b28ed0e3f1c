// Whether a window on the root is one the window manager manages, or its frame (which some window
// managers, i3 among them, make override-redirect): ICCCM has the manager set WM_STATE on every
// client it manages, and a frame holds its client one or two levels down.
#pragma once
#include <xcb/xcb.h>

namespace velmora::x11 {

bool holdsManagedClient(xcb_connection_t *c, xcb_window_t w, int depth = 0);

} // namespace velmora::x11
