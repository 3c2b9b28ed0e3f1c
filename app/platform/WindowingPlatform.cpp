// The windowing platform choice.
#include "platform/WindowingPlatform.h"

#include <QtGlobal>

#include "platform/SessionEnvironment.h"

namespace velmora::WindowingPlatform {

// forcedPlatform() judges only the values it is given, while choose() gathers the four variables,
// and only a non-empty answer is set and reported.
QByteArray forcedPlatform(const Environment &env)
{
    if (!env.qtPlatform.isEmpty())
        return {}; // the user's choice
    const bool wayland = env.sessionType == "wayland" || !env.waylandDisplay.isEmpty();
    // Session type "wayland" with DISPLAY ":0" gives xcb; with DISPLAY empty, forcing xcb would
    // leave Qt no X server to connect to.
    if (!wayland || env.x11Display.isEmpty())
        return {}; // not Wayland, or no XWayland to run through
    return QByteArrayLiteral("xcb");
}

QString choose()
{
    const Environment env{qgetenv("QT_QPA_PLATFORM"), qgetenv("XDG_SESSION_TYPE"), qgetenv("WAYLAND_DISPLAY"),
                          qgetenv("DISPLAY")};
    const QByteArray platform = forcedPlatform(env);
    if (platform.isEmpty())
        return {};
    SessionEnvironment::setOwn("QT_QPA_PLATFORM", platform);
    return QStringLiteral("Notch: Wayland session, running through XWayland (set QT_QPA_PLATFORM to choose another platform)");
}

} // namespace velmora::WindowingPlatform
