// The pointer through XQueryPointer on the root window: Qt's own button state only covers
// presses on our windows. Off X11 (offscreen tests) the position comes from QCursor, no buttons.
#include "platform/Pointer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>

#include "platform/linux/X11Connection.h"

namespace velmora::Pointer {

Sample sample()
{
    static xcb_connection_t *const c = x11::connection();
    static const xcb_window_t root = x11::rootWindow();
    if (!c || root == XCB_NONE)
        return {QCursor::pos(), 0};
    xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
    if (!reply)
        return {QCursor::pos(), 0};
    const QScreen *primary = QGuiApplication::primaryScreen();
    const double scale = primary ? primary->devicePixelRatio() : 1.0;
    Sample s{QPointF(reply->root_x / scale, reply->root_y / scale), unsigned(reply->mask >> 8) & 0x1Fu};
    std::free(reply);
    return s;
}

} // namespace velmora::Pointer
