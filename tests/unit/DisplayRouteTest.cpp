// The display route chosen at start, for every kind of session Velmora meets.
#include <gtest/gtest.h>

#include "core/DisplayRoute.h"

using namespace velmora;

// Runs chooseDisplayRoute over a table of session facts and checks the route, the Qt platform and
// the log line it returns, then runs layerShellMatters over a second table to see when the
// compositor needs asking. The facts are plain values written in the rows. The two functions meet
// in the layer shell answer: the first table supplies it, the second leaves it empty and tests
// whether it is wanted.
TEST(DisplayRoute, EachSessionGetsItsRoute)
{
    struct Row {
        const char *name;
        // Filled by position: the QT_QPA_PLATFORM value, the session type, the Wayland display,
        // the X display, the XWayland switch, and the layer shell answer, which is nullopt when
        // there is none.
        DisplayFacts facts;
        DisplayRoute route;
        // Empty where the Qt platform is to be left as it stands. With "wayland" exported and the
        // switch on it is "xcb", because the exported value has to be overridden.
        QByteArray platform;
    };
    // The log checks after the loop pick rows 1, 5, 11 and 15 by index, so a new row belongs at
    // the end.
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
        // Sessions that export QT_QPA_PLATFORM for every program.
        {"wayland exported on sway", {"wayland", "wayland", "wayland-1", ":0", false, true}, DisplayRoute::nativeWayland, ""},
        {"a list that starts with wayland", {"wayland;xcb", "wayland", "wayland-1", ":0", false, true}, DisplayRoute::nativeWayland, ""},
        {"wayland-egl is Qt's Wayland too", {"wayland-egl", "wayland", "wayland-1", ":0", false, true}, DisplayRoute::nativeWayland, ""},
        {"wayland where no layer shell is offered", {"wayland", "wayland", "wayland-0", ":0", false, false}, DisplayRoute::usersChoice, ""},
        {"wayland and the switch", {"wayland", "wayland", "wayland-1", ":0", true, true}, DisplayRoute::xwayland, "xcb"},
        {"xcb in a Wayland session", {"xcb", "wayland", "wayland-1", ":0", false, true}, DisplayRoute::xwayland, ""},
        {"a list that starts with xcb", {"xcb;wayland", "wayland", "wayland-1", ":0", false, true}, DisplayRoute::xwayland, ""},
        {"xcb in an X11 session", {"xcb", "x11", "", ":0", false, std::nullopt}, DisplayRoute::x11, ""},
    };
    for (const Row &row : rows) {
        const DisplayChoice choice = chooseDisplayRoute(row.facts);
        EXPECT_EQ(choice.route, row.route) << row.name;
        EXPECT_EQ(choice.qtPlatform, row.platform) << row.name;
        // Only the prefix is common to all routes; the text after it depends on the route and its
        // reason.
        EXPECT_TRUE(choice.logLine.startsWith(QLatin1String("Notch: display route: "))) << row.name;
    }
    EXPECT_EQ(chooseDisplayRoute(rows[1].facts).logLine, QStringLiteral("Notch: display route: native Wayland (layer shell)"));
    EXPECT_EQ(chooseDisplayRoute(rows[5].facts).logLine, QStringLiteral("Notch: display route: XWayland (VELMORA_XWAYLAND=1)"));
    // Row 11 sets a list, and the log repeats it whole although its first entry decides the route.
    EXPECT_EQ(chooseDisplayRoute(rows[11].facts).logLine,
              QStringLiteral("Notch: display route: native Wayland (layer shell; QT_QPA_PLATFORM=wayland;xcb asks for Wayland)"));
    EXPECT_EQ(chooseDisplayRoute(rows[15].facts).logLine,
              QStringLiteral("Notch: display route: XWayland (QT_QPA_PLATFORM=xcb, as set)"));
}

// The compositor is asked about the layer shell only where its answer can change the route.
TEST(DisplayRoute, LayerShellIsAskedWhereItMatters)
{
    struct Row {
        const char *name;
        DisplayFacts facts;
        bool ask;
    };
    // The layer shell answer is nullopt in every row, since the question comes before the answer.
    // "wayland" exported still needs asking: the table above gives nativeWayland with a layer
    // shell and usersChoice without.
    const Row rows[] = {
        {"sway, nothing set", {"", "wayland", "wayland-1", ":0", false, std::nullopt}, true},
        {"wayland exported", {"wayland", "wayland", "wayland-1", ":0", false, std::nullopt}, true},
        {"a list that starts with wayland", {"wayland;xcb", "wayland", "wayland-1", ":0", false, std::nullopt}, true},
        {"xcb asked for", {"xcb", "wayland", "wayland-1", ":0", false, std::nullopt}, false},
        {"another platform", {"offscreen", "wayland", "wayland-1", ":0", false, std::nullopt}, false},
        {"X11 session", {"", "x11", "", ":0", false, std::nullopt}, false},
        {"no Wayland display to ask", {"", "wayland", "", ":0", false, std::nullopt}, false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(layerShellMatters(row.facts), row.ask) << row.name;
}
