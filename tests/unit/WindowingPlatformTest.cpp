// Which windowing platform Velmora asks Qt for: XWayland under Wayland, the user's choice kept.
#include <gtest/gtest.h>

#include "platform/WindowingPlatform.h"

using namespace velmora;

// Feeds hand-built environments to forcedPlatform and compares the platform name it returns, where
// an empty answer means that nothing is forced.
TEST(WindowingPlatform, WaylandSessionsRunThroughXWayland)
{
    struct Row {
        const char *name;
        WindowingPlatform::Environment env;
        QByteArray forced;
    };
    // The last two rows each change one value of the Wayland session row: a choice already made,
    // or an empty X display, turns `xcb` into an empty answer.
    const Row rows[] = {
        {"X11 session", {"", "x11", "", ":0"}, ""},
        {"Wayland session", {"", "wayland", "wayland-0", ":0"}, "xcb"},
        {"Wayland display without a session type", {"", "", "wayland-0", ":1"}, "xcb"},
        {"the user's own choice", {"wayland", "wayland", "wayland-0", ":0"}, ""},
        {"Wayland without XWayland", {"", "wayland", "wayland-0", ""}, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WindowingPlatform::forcedPlatform(row.env), row.forced);
    }
}
