// Chooses Qt's windowing platform before the application object exists. Under a Wayland session
// Velmora runs through XWayland (xcb): Wayland lets no client place its own windows or read the
// pointer outside them, and the panel needs both. A QT_QPA_PLATFORM the user set is kept.
#pragma once
#include <QByteArray>
#include <QString>

namespace velmora::WindowingPlatform {

struct Environment {
    QByteArray qtPlatform;     // QT_QPA_PLATFORM
    QByteArray sessionType;    // XDG_SESSION_TYPE
    QByteArray waylandDisplay; // WAYLAND_DISPLAY
    QByteArray x11Display;     // DISPLAY (XWayland's, under Wayland)
};

// The platform to set, or empty to leave Qt's own choice. Pure.
QByteArray forcedPlatform(const Environment &env);

// Reads the environment and sets QT_QPA_PLATFORM for Velmora itself when needed (programs it
// launches get the session's value back: SessionEnvironment); returns the log line that says so,
// or an empty string.
QString choose();

} // namespace velmora::WindowingPlatform
