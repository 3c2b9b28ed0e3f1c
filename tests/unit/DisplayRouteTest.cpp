// The display route chosen at start, for every kind of session Velmora meets.
#include <gtest/gtest.h>

#include "core/DisplayRoute.h"

using namespace velmora;

TEST(DisplayRoute, EachSessionGetsItsRoute)
{
    struct Row {
        const char *name;
        DisplayFacts facts;
        DisplayRoute route;
        QByteArray platform;
    };
    const Row rows[] = {
        {"X11 session", {"", "x11", "", ":0", false, std::nullopt}, DisplayRoute::x11, ""},
        {"sway offers the layer shell", {"", "wayland", "wayland-1", ":0", false, true}, DisplayRoute::nativeWayland, "wayland"},
        {"no XWayland needs none", {"", "wayland", "wayland-1", "", false, true}, DisplayRoute::nativeWayland, "wayland"},
        {"GNOME offers none", {"", "wayland", "wayland-0", ":0", false, false}, DisplayRoute::xwayland, "xcb"},
        {"a compositor that did not answer", {"", "wayland", "wayland-0", ":0", false, std::nullopt}, DisplayRoute::xwayland, "xcb"},
        {"the switch forces XWayland", {"", "wayland", "wayland-1", ":0", true, true}, DisplayRoute::xwayland, "xcb"},
        {"the switch without XWayland", {"", "wayland", "wayland-1", "", true, true}, DisplayRoute::nativeWayland, "wayland"},
        {"the user's platform wins", {"offscreen", "wayland", "wayland-1", ":0", true, true}, DisplayRoute::usersChoice, ""},
        {"only WAYLAND_DISPLAY set", {"", "", "wayland-1", ":1", false, true}, DisplayRoute::nativeWayland, "wayland"},
        {"neither fits", {"", "wayland", "wayland-0", "", false, false}, DisplayRoute::usersChoice, ""},
    };
    for (const Row &row : rows) {
        const DisplayChoice choice = chooseDisplayRoute(row.facts);
        EXPECT_EQ(choice.route, row.route) << row.name;
        EXPECT_EQ(choice.qtPlatform, row.platform) << row.name;
        EXPECT_TRUE(choice.logLine.startsWith(QLatin1String("Notch: display route: "))) << row.name;
    }
    EXPECT_EQ(chooseDisplayRoute(rows[1].facts).logLine, QStringLiteral("Notch: display route: native Wayland (layer shell)"));
    EXPECT_EQ(chooseDisplayRoute(rows[5].facts).logLine, QStringLiteral("Notch: display route: XWayland (VELMORA_XWAYLAND=1)"));
}
