// The display route rule.
#include "core/DisplayRoute.h"

namespace velmora {

bool isWaylandSession(const DisplayFacts &f) { return f.sessionType == "wayland" || !f.waylandDisplay.isEmpty(); }

DisplayChoice chooseDisplayRoute(const DisplayFacts &f)
{
    if (!f.qtPlatform.isEmpty())
        return {DisplayRoute::usersChoice, {},
                QStringLiteral("Notch: display route: QT_QPA_PLATFORM=%1, as set").arg(QString::fromLatin1(f.qtPlatform))};
    if (!isWaylandSession(f))
        return {DisplayRoute::x11, {}, QStringLiteral("Notch: display route: X11")};
    const bool xwayland = !f.x11Display.isEmpty();
    if (f.forceXWayland && xwayland)
        return {DisplayRoute::xwayland, QByteArrayLiteral("xcb"),
                QStringLiteral("Notch: display route: XWayland (VELMORA_XWAYLAND=1)")};
    if (f.layerShell == true && !f.waylandDisplay.isEmpty())
        return {DisplayRoute::nativeWayland, QByteArrayLiteral("wayland"),
                QStringLiteral("Notch: display route: native Wayland (layer shell)")};
    if (xwayland)
        return {DisplayRoute::xwayland, QByteArrayLiteral("xcb"),
                QStringLiteral("Notch: display route: XWayland (the compositor offers no layer shell)")};
    return {DisplayRoute::usersChoice, {},
            QStringLiteral("Notch: display route: none fits (no layer shell and no XWayland); Qt chooses")};
}

} // namespace velmora
