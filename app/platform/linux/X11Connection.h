// Qt's own X connection, for the few X11 questions Qt does not answer. Null when the
// application does not run on X11 (offscreen tests, Wayland without XWayland).
#pragma once
#include <xcb/xcb.h>

namespace velmora::x11 {

xcb_connection_t *connection();
xcb_window_t rootWindow();
// Interns an atom (one round trip; callers cache the answer).
xcb_atom_t atom(const char *name);

} // namespace velmora::x11
