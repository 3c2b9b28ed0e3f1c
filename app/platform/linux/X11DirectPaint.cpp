// An animation's band put straight into the window on X11 and XWayland: one PutImage of a few
// kilobytes on Qt's own connection, where Qt's repaint would walk its widget machinery and flush
// through shared memory. Qt's backing store already holds the same pixels (the caller wrote them),
// so a later expose flushes nothing stale.
#include "platform/linux/X11Display.h"

#include <QHash>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <cstdlib>

#include "platform/linux/X11Connection.h"

namespace velmora {

namespace {
struct Target {
    xcb_window_t id = XCB_NONE;
    xcb_gcontext_t gc = XCB_NONE;
    uint8_t depth = 0;
};

// Per X window: the graphics context to put with and the window's depth, which the image must
// match exactly. Main thread only; a window made again gets a new entry.
Target *targetFor(xcb_connection_t *c, QWidget *window)
{
    static QHash<const QWidget *, Target> targets;
    const auto id = xcb_window_t(window->winId());
    Target &t = targets[window];
    if (t.id == id)
        return &t;
    if (t.gc != XCB_NONE)
        xcb_free_gc(c, t.gc);
    t = Target{};
    // One round trip, once per window.
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    if (!geometry)
        return nullptr;
    t.depth = geometry->depth;
    std::free(geometry);
    t.gc = xcb_generate_id(c);
    xcb_create_gc(c, t.gc, id, 0, nullptr);
    t.id = id;
    QObject::connect(window, &QObject::destroyed, [c, window] {
        if (const Target gone = targets.take(window); gone.gc != XCB_NONE && x11::connection() == c)
            xcb_free_gc(c, gone.gc);
    });
    return &t;
}
} // namespace

bool X11Display::showDirect(QWidget *window, const QRect &deviceRect, const QImage &pixels)
{
    static xcb_connection_t *const c = x11::connection(); // Qt's, for the application's life
    if (!c || !window || !window->testAttribute(Qt::WA_WState_Created) || deviceRect.isEmpty()
        || pixels.size() != deviceRect.size() || pixels.depth() != 32)
        return false;
    // 32-bit pixels in the server's byte order are what Qt's own flush sends for 24- and 32-bit
    // windows alike (a 24-bit window ignores the alpha byte).
    const Target *target = targetFor(c, window);
    if (!target || (target->depth != 24 && target->depth != 32))
        return false;
    const auto bytes = uint32_t(pixels.bytesPerLine()) * uint32_t(pixels.height());
    if (pixels.bytesPerLine() != pixels.width() * 4 || bytes + 24 > xcb_get_maximum_request_length(c) * 4u)
        return false;
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, target->id, target->gc, uint16_t(deviceRect.width()),
                  uint16_t(deviceRect.height()), int16_t(deviceRect.x()), int16_t(deviceRect.y()), 0, target->depth,
                  bytes, pixels.constBits());
    xcb_flush(c);
    return true;
}

} // namespace velmora
