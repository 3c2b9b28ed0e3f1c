// Asks a Wayland compositor, without Qt, whether it offers the layer shell (zwlr_layer_shell_v1):
// one connection, the registry listed in one round trip bounded by a time-out, then gone. Blocks
// for at most that time-out: call it at start, before the panel exists, or off the main thread.
#pragma once
#include <QByteArray>
#include <optional>

namespace velmora::LayerShellProbe {

// `display`: a WAYLAND_DISPLAY name (a socket in XDG_RUNTIME_DIR) or an absolute socket path.
// None when no compositor answered within `timeoutMs`.
std::optional<bool> offersLayerShell(const QByteArray &display, int timeoutMs = 500);

} // namespace velmora::LayerShellProbe
