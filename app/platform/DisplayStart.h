// Chooses, before the application object exists, which way Velmora reaches the screen: X11, the
// native Wayland route through the compositor's layer shell, or XWayland where the compositor
// offers none. Sets QT_QPA_PLATFORM for Velmora itself (programs it launches get the session's
// value back: SessionEnvironment).
#pragma once
#include "core/DisplayRoute.h"

namespace velmora::DisplayStart {

// Reads the environment and, in a Wayland session, asks the compositor for the layer shell:
// at most two seconds, once, before anything else runs.
DisplayChoice choose(bool forceXWayland);

} // namespace velmora::DisplayStart
