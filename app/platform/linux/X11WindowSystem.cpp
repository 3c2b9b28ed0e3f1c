// Compositor and map-state questions through the X connection. Off X11 every window that Qt
// shows counts as on screen and there is no compositor.
#include "platform/WindowSystem.h"

#include <QWidget>
#include <cstdlib>

#include "platform/linux/X11Connection.h"

namespace velmora::WindowSystem {

bool compositorRunning()
{
    xcb_connection_t *c = x11::connection();
    if (!c)
        return false;
    const xcb_atom_t selection = x11::atom("_NET_WM_CM_S0");
    if (selection == XCB_NONE)
        return false;
    auto *reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

bool isOnScreen(const QWidget *window)
{
    if (!window || !window->isVisible() || !window->testAttribute(Qt::WA_WState_Created))
        return false;
    xcb_connection_t *c = x11::connection();
    if (!c)
        return true;
    auto *reply = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(window->winId())), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

} // namespace velmora::WindowSystem
