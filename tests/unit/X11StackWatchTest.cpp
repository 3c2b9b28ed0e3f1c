// Which events of the root's substructure may put another program's window above ours: a map, a
// configure (moved or restacked), a circulation (XCirculateSubwindowsUp) and a reparenting name
// the window they concern, never the root they were reported on; the others name none.
#include <gtest/gtest.h>

#include "platform/linux/X11StackWatch.h"

using velmora::x11::restackedBy;

namespace {
constexpr xcb_window_t root = 0x2a1, concerned = 0x1c00005;

// What the stack watch reads from an event of type `type` about `concerned`, reported on the
// root, as the server sends it or (with `sent`) as another client's SendEvent delivers it.
template <typename Event> xcb_window_t readFrom(uint8_t type, bool sent)
{
    Event e{};
    e.response_type = uint8_t(type | (sent ? 0x80 : 0));
    if constexpr (requires { e.event; })
        e.event = root;
    else
        e.parent = root; // CreateNotify names the parent instead
    e.window = concerned;
    return restackedBy(reinterpret_cast<const xcb_generic_event_t *>(&e));
}
} // namespace

TEST(StackWatchEvents, NameTheWindowThatMayNowLieAbove)
{
    struct Row {
        const char *name;
        xcb_window_t (*read)(uint8_t, bool);
        uint8_t type;
        xcb_window_t window;
    };
    const Row rows[] = {
        {"mapped", readFrom<xcb_map_notify_event_t>, XCB_MAP_NOTIFY, concerned},
        {"configured", readFrom<xcb_configure_notify_event_t>, XCB_CONFIGURE_NOTIFY, concerned},
        {"circulated", readFrom<xcb_circulate_notify_event_t>, XCB_CIRCULATE_NOTIFY, concerned},
        {"reparented", readFrom<xcb_reparent_notify_event_t>, XCB_REPARENT_NOTIFY, concerned},
        {"unmapped", readFrom<xcb_unmap_notify_event_t>, XCB_UNMAP_NOTIFY, XCB_NONE},
        {"destroyed", readFrom<xcb_destroy_notify_event_t>, XCB_DESTROY_NOTIFY, XCB_NONE},
        {"created (not mapped yet)", readFrom<xcb_create_notify_event_t>, XCB_CREATE_NOTIFY, XCB_NONE},
        {"moved by its parent's gravity", readFrom<xcb_gravity_notify_event_t>, XCB_GRAVITY_NOTIFY, XCB_NONE},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(row.read(row.type, false), row.window) << row.name;
        EXPECT_EQ(row.read(row.type, true), row.window) << row.name << ", sent by another client";
    }
}
