// The pointer through XQueryPointer on the root window: Qt's own button state only covers
// presses on our windows. Off X11 (offscreen tests) the position comes from QCursor, no buttons.
// XWayland is told apart by its extension or, in older servers, by its RandR output names.
#include "platform/linux/X11Display.h"

#include <QCursor>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <xcb/randr.h>

#include "platform/Screens.h"
#include "platform/linux/X11Connection.h"

namespace velmora {

Pointer::Sample X11Display::pointer() const
{
    static xcb_connection_t *const c = x11::connection();
    static const xcb_window_t root = x11::rootWindow();
    if (!c || root == XCB_NONE)
        return {QCursor::pos(), 0};
    xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
    if (!reply)
        return {QCursor::pos(), 0};
    Pointer::Sample s{rootToLogical(QPointF(reply->root_x, reply->root_y), Screens::native()), unsigned(reply->mask >> 8) & 0x1Fu};
    std::free(reply);
    return s;
}

namespace {
bool isXwayland(xcb_connection_t *c, xcb_window_t root)
{
    static const char name[] = "XWAYLAND";
    auto *extension = xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr);
    const bool present = extension && extension->present;
    std::free(extension);
    if (present)
        return true;
    auto *resources = xcb_randr_get_screen_resources_current_reply(
        c, xcb_randr_get_screen_resources_current(c, root), nullptr);
    if (!resources)
        return false;
    bool found = false;
    const xcb_randr_output_t *outputs = xcb_randr_get_screen_resources_current_outputs(resources);
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources);
    for (int i = 0; i < count && !found; ++i) {
        auto *info = xcb_randr_get_output_info_reply(
            c, xcb_randr_get_output_info(c, outputs[i], resources->config_timestamp), nullptr);
        if (info) {
            const int length = xcb_randr_get_output_info_name_length(info);
            found = length >= 8 && std::memcmp(xcb_randr_get_output_info_name(info), name, 8) == 0;
        }
        std::free(info);
    }
    std::free(resources);
    return found;
}
} // namespace

bool X11Display::pointerFollowsEverywhere() const
{
    static const bool everywhere = [] {
        xcb_connection_t *c = x11::connection();
        return !c || !isXwayland(c, x11::rootWindow()); // offscreen: QCursor follows the virtual pointer
    }();
    return everywhere;
}

} // namespace velmora
