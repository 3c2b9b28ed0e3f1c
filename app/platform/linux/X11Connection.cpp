// Qt's X connection through its native interface.
#include "platform/linux/X11Connection.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

namespace velmora::x11 {

// Borrows the X connection Qt holds and asks it for the root window and for atoms. Nothing here
// closes it, and both lookups answer XCB_NONE when there is none.
xcb_connection_t *connection()
{
    auto *app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

xcb_window_t rootWindow()
{
    xcb_connection_t *c = connection();
    if (!c)
        return XCB_NONE;
    const xcb_setup_t *setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    return it.rem ? it.data->root : XCB_NONE;
}

xcb_atom_t atom(const char *name)
{
    xcb_connection_t *c = connection();
    if (!c)
        return XCB_NONE;
    // The 0 lets the server create a name it does not know yet, so XCB_NONE means the request
    // failed.
    auto cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply)
        return XCB_NONE;
    const xcb_atom_t a = reply->atom;
    std::free(reply);
    return a;
}

} // namespace velmora::x11
