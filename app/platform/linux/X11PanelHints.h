// The top space's windows under a window manager: managed as panels (on every desktop, above
// ordinary windows, out of the task bar and pager, never focused). Without a window manager
// they bypass it, since nothing else would place or stack them.
#pragma once
#include <Qt>

class QWidget;

namespace velmora::x11 {

// A window manager that follows EWMH runs on this display.
bool windowManagerRunning();

// Prepares `window` for the running window manager and returns the flag it needs beside the top
// space's own: none when a window manager runs, X11BypassWindowManagerHint when none does.
Qt::WindowFlags joinWindowManager(QWidget *window);

} // namespace velmora::x11
