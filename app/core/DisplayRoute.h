// Which way Velmora reaches the screen, chosen once at start before Qt starts: X11 as it is, the
// native Wayland route where the compositor offers the layer shell (panels anchored to an edge of
// an output), else XWayland. A QT_QPA_PLATFORM the user set is kept: `wayland` (or a list that
// starts with it) still takes the layer shell where offered, `xcb` is XWayland as asked, anything
// else is Qt's alone. VELMORA_XWAYLAND=1 forces the XWayland route. Pure.
#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace velmora {

enum class DisplayRoute { x11, xwayland, nativeWayland, usersChoice };

struct DisplayFacts {
    QByteArray qtPlatform;     // QT_QPA_PLATFORM
    QByteArray sessionType;    // XDG_SESSION_TYPE
    QByteArray waylandDisplay; // WAYLAND_DISPLAY
    QByteArray x11Display;     // DISPLAY (XWayland's, under Wayland)
    bool forceXWayland = false; // VELMORA_XWAYLAND=1
    // Whether the compositor offers zwlr_layer_shell_v1; none when it was not asked or did not
    // answer.
    std::optional<bool> layerShell;
};

struct DisplayChoice {
    DisplayRoute route;
    QByteArray qtPlatform; // the platform to set for Velmora itself; empty: leave Qt's choice
    QString logLine;       // the one line that names the route
};

// True when the facts describe a Wayland session.
bool isWaylandSession(const DisplayFacts &facts);

// True when the compositor's answer about the layer shell could change the route.
bool layerShellMatters(const DisplayFacts &facts);

DisplayChoice chooseDisplayRoute(const DisplayFacts &facts);

} // namespace velmora
