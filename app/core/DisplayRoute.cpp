// The display route rule.
#include "core/DisplayRoute.h"

#include <QList>

namespace velmora {

namespace {
// The platform Qt tries first: "wayland;xcb" -> "wayland", "xcb:no-grab" -> "xcb".
QByteArray firstPlatform(const QByteArray &qtPlatform)
{
    // split returns at least one piece even for an empty value, so first() always has an element.
    // The list is cut before the options, since each platform in it may carry its own after a
    // colon.
    const QByteArray first = qtPlatform.split(';').first();
    return first.split(':').first().trimmed();
}

// "wayland" and "wayland-egl" are Qt's Wayland plugin; many sway and Hyprland sessions export it.
bool asksForWayland(const QByteArray &qtPlatform) { return firstPlatform(qtPlatform).startsWith("wayland"); }

// Handles a QT_QPA_PLATFORM that is not empty. The platform field of the result stays empty,
// leaving the user's value in force, except where VELMORA_XWAYLAND replaces it with xcb.
DisplayChoice usersPlatform(const DisplayFacts &f)
{
    const QString set = QString::fromLatin1(f.qtPlatform);
    // Qt already gets what it needs here; the session only decides whether the route is called
    // XWayland or X11.
    if (firstPlatform(f.qtPlatform) == "xcb")
        return isWaylandSession(f)
                   ? DisplayChoice{DisplayRoute::xwayland, {},
                                   QStringLiteral("Notch: display route: XWayland (QT_QPA_PLATFORM=%1, as set)").arg(set)}
                   : DisplayChoice{DisplayRoute::x11, {},
                                   QStringLiteral("Notch: display route: X11 (QT_QPA_PLATFORM=%1, as set)").arg(set)};
    if (asksForWayland(f.qtPlatform) && f.forceXWayland && !f.x11Display.isEmpty())
        return {DisplayRoute::xwayland, QByteArrayLiteral("xcb"),
                QStringLiteral("Notch: display route: XWayland (VELMORA_XWAYLAND=1 over QT_QPA_PLATFORM=%1)").arg(set)};
    // Comparing the optional with true is false for no value as well, so an unanswered question
    // never selects the native route.
    if (asksForWayland(f.qtPlatform) && f.layerShell == true && !f.waylandDisplay.isEmpty())
        return {DisplayRoute::nativeWayland, {},
                QStringLiteral("Notch: display route: native Wayland (layer shell; QT_QPA_PLATFORM=%1 asks for Wayland)")
                    .arg(set)};
    // Also the end for a Wayland request without a confirmed layer shell: Qt still uses Wayland,
    // as the user asked.
    return {DisplayRoute::usersChoice, {}, QStringLiteral("Notch: display route: QT_QPA_PLATFORM=%1, as set").arg(set)};
}
} // namespace

// Either sign is enough, so a session whose type reads "tty" still counts when WAYLAND_DISPLAY is
// set.
bool isWaylandSession(const DisplayFacts &f) { return f.sessionType == "wayland" || !f.waylandDisplay.isEmpty(); }

// Does not read layerShell, so it can be called before that fact is filled in. With
// QT_QPA_PLATFORM=xcb it is false, because no branch for xcb looks at the answer.
bool layerShellMatters(const DisplayFacts &f)
{
    return isWaylandSession(f) && !f.waylandDisplay.isEmpty() && (f.qtPlatform.isEmpty() || asksForWayland(f.qtPlatform));
}

// The order sets the priority: the user's platform, plain X11, forced XWayland, native Wayland,
// XWayland as the fallback, and last Qt's own choice.
DisplayChoice chooseDisplayRoute(const DisplayFacts &f)
{
    if (!f.qtPlatform.isEmpty())
        return usersPlatform(f);
    if (!isWaylandSession(f))
        return {DisplayRoute::x11, {}, QStringLiteral("Notch: display route: X11")};
    const bool xwayland = !f.x11Display.isEmpty();
    // Without an X display the wish cannot be met, so it is passed over and the checks below still
    // apply.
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
