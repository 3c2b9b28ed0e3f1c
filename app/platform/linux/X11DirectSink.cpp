// An animation's frames put into one window by the animation's own thread, on an X connection of
// its own: Qt's connection belongs to the main thread. The connection is opened by that thread at
// its first put, and kept for the sink's life.
#include "platform/linux/X11Display.h"

#include <QRect>
#include <QWidget>
#include <cstdlib>
#include <xcb/xcb.h>

#include "platform/linux/X11Connection.h"

namespace velmora {

namespace {
class X11DirectSink : public DirectSink {
public:
    explicit X11DirectSink(xcb_window_t window) : window_(window) {}
    ~X11DirectSink() override
    {
        if (c_)
            xcb_disconnect(c_); // frees the graphics context with the connection
    }

    bool put(const QRect &deviceRect, const uchar *pixels) override
    {
        if (!open() || deviceRect.isEmpty())
            return false;
        const auto bytes = uint32_t(deviceRect.width()) * 4u * uint32_t(deviceRect.height());
        if (bytes + 24 > xcb_get_maximum_request_length(c_) * 4u)
            return false;
        // 32-bit pixels, as Qt's own flush sends them for 24- and 32-bit windows alike.
        xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, uint16_t(deviceRect.width()),
                      uint16_t(deviceRect.height()), int16_t(deviceRect.x()), int16_t(deviceRect.y()), 0, depth_, bytes,
                      pixels);
        xcb_flush(c_);
        if (++puts_ % 64 == 0)
            drain(); // an error (the window gone) would otherwise wait unread
        return !xcb_connection_has_error(c_);
    }

    void settle() override
    {
        if (!c_ || xcb_connection_has_error(c_))
            return;
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); // the server's answer follows every put
        drain();
    }

private:
    bool open()
    {
        if (c_)
            return gc_ != XCB_NONE && !xcb_connection_has_error(c_);
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_))
            return false;
        xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window_), nullptr);
        if (!geometry)
            return false; // the window is gone
        depth_ = geometry->depth;
        std::free(geometry);
        if (depth_ != 24 && depth_ != 32)
            return false;
        gc_ = xcb_generate_id(c_);
        xcb_create_gc(c_, gc_, window_, 0, nullptr);
        return true;
    }

    void drain()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(c_))
            std::free(event);
    }

    const xcb_window_t window_;
    xcb_connection_t *c_ = nullptr;
    xcb_gcontext_t gc_ = XCB_NONE;
    uint8_t depth_ = 0;
    unsigned puts_ = 0;
};
} // namespace

std::unique_ptr<DirectSink> X11Display::directSink(QWidget *window)
{
    if (!x11::connection() || !window || !window->testAttribute(Qt::WA_WState_Created))
        return nullptr;
    return std::make_unique<X11DirectSink>(xcb_window_t(window->winId()));
}

} // namespace velmora
