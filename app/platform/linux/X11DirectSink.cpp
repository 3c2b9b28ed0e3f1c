// An animation's frames put into one window by the animation's own thread, on an X connection of
// its own: Qt's connection belongs to the main thread. The connection is opened by that thread at
// its first put, and kept for the sink's life. Frames that only slide a strip under a still
// overlay (the scrolling title) keep the strip in a pixmap of the server's: each frame copies the
// strip's middle there and puts only the overlay's two edges, blended here.
#include "platform/linux/X11Display.h"

#include <QImage>
#include <QRect>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>

#include "platform/linux/X11Connection.h"
#include "views/Blend.h"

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

    bool begin(const QRect &deviceArea, const QImage &) override
    {
        area_ = deviceArea;
        return true;
    }

    bool put(const QRect &deviceRect, const uchar *pixels) override
    {
        if (!open() || deviceRect.isEmpty() || !send(window_, deviceRect, pixels))
            return false;
        return flushed();
    }

    bool beginSlide(const QImage &strip, const QImage &overlay, int column) override
    {
        slide_ = {};
        if (!open() || overlay.size() != area_.size() || strip.height() != area_.height() || strip.width() < area_.width()
            || strip.width() > 0x7fff || strip.depth() != 32 || overlay.depth() != 32)
            return false;
        // The overlay's edges: the columns up to its first clear one, and from past its last.
        const auto clear = [&overlay](int x) {
            for (int y = 0; y < overlay.height(); ++y)
                if (overlay.pixel(x, y) != 0)
                    return false;
            return true;
        };
        int left = 0, right = overlay.width();
        while (left < right && !clear(left))
            ++left;
        while (right > left && !clear(right - 1))
            --right;
        if (left == right)
            return false; // no clear middle to copy: the frames are put whole
        if (strip_ == XCB_NONE)
            strip_ = xcb_generate_id(c_);
        else
            xcb_free_pixmap(c_, strip_);
        xcb_create_pixmap(c_, depth_, strip_, window_, uint16_t(strip.width()), uint16_t(strip.height()));
        for (int y = 0; y < strip.height(); ++y) // a row at a time: within any request limit
            if (!send(strip_, QRect(0, y, strip.width(), 1), strip.constScanLine(y)))
                return false;
        const auto edgeOf = [&overlay](int width) { return QImage(width, overlay.height(), QImage::Format_ARGB32_Premultiplied); };
        slide_ = {strip, overlay, left, right, -1, edgeOf(left), edgeOf(overlay.width() - right)};
        return slideTo(column);
    }

    bool slideTo(int column) override
    {
        if (slide_.strip.isNull() || xcb_connection_has_error(c_))
            return false;
        column = std::clamp(column, 0, slide_.strip.width() - area_.width());
        if (column == slide_.column)
            return true;
        slide_.column = column;
        xcb_copy_area(c_, strip_, window_, gc_, int16_t(column + slide_.left), 0, int16_t(area_.x() + slide_.left),
                      int16_t(area_.y()), uint16_t(slide_.right - slide_.left), uint16_t(area_.height()));
        return edge(0, slide_.leftEdge) && edge(slide_.right, slide_.rightEdge) && flushed();
    }

    void settle() override
    {
        if (!c_ || xcb_connection_has_error(c_))
            return;
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); // the server's answer follows every put
        drain();
    }

private:
    // Puts 32-bit pixels (as Qt's own flush sends them for 24- and 32-bit windows alike) into
    // `drawable`, rows one after the other.
    bool send(xcb_drawable_t drawable, const QRect &rect, const uchar *pixels)
    {
        const auto bytes = uint32_t(rect.width()) * 4u * uint32_t(rect.height());
        if (bytes + 24 > xcb_get_maximum_request_length(c_) * 4u)
            return false;
        xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc_, uint16_t(rect.width()), uint16_t(rect.height()),
                      int16_t(rect.x()), int16_t(rect.y()), 0, depth_, bytes, pixels);
        return true;
    }

    // The overlay's columns from `from` on, as wide as `edge`, over the strip at its column,
    // blended into `edge` and put into the window.
    bool edge(int from, QImage &edge)
    {
        if (edge.isNull())
            return true;
        for (int y = 0; y < edge.height(); ++y) {
            const auto *overlay = reinterpret_cast<const QRgb *>(slide_.overlay.constScanLine(y)) + from;
            const auto *strip = reinterpret_cast<const QRgb *>(slide_.strip.constScanLine(y)) + slide_.column + from;
            auto *out = reinterpret_cast<QRgb *>(edge.scanLine(y));
            for (int x = 0; x < edge.width(); ++x)
                out[x] = over(overlay[x], strip[x]);
        }
        return send(window_, QRect(area_.x() + from, area_.y(), edge.width(), edge.height()), edge.constBits());
    }

    bool flushed()
    {
        xcb_flush(c_);
        if (++puts_ % 64 == 0)
            drain(); // an error (the window gone) would otherwise wait unread
        return !xcb_connection_has_error(c_);
    }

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
    QRect area_; // the run's, in the window's device pixels

    // The sliding run's: the strip (also in the pixmap strip_), the overlay and its edges (the
    // columns before `left` and from `right` on), and the column shown.
    struct Slide {
        QImage strip, overlay;
        int left = 0, right = 0, column = -1;
        QImage leftEdge, rightEdge; // where each edge is blended
    } slide_;
    xcb_pixmap_t strip_ = XCB_NONE;
};
} // namespace

std::unique_ptr<DirectSink> X11Display::directSink(QWidget *window)
{
    if (!x11::connection() || !window || !window->testAttribute(Qt::WA_WState_Created))
        return nullptr;
    return std::make_unique<X11DirectSink>(xcb_window_t(window->winId()));
}

} // namespace velmora
