// The seat's pointer: its events go to the layer surface under it, and over our surfaces the
// cursor is the theme's arrow (never hidden).
#include <QPointF>
#include <cstdlib>
#include <linux/input-event-codes.h>
#include <wayland-client.h>
#include <wayland-cursor.h>

#include "platform/wayland/LayerSurface.h"
#include "platform/wayland/WaylandClient.h"

namespace velmora::wayland {

namespace {
// wl_fixed_t is a signed 24.8 fixed-point number, so a raw 2688 becomes 10.5. The result is
// relative to the surface's top-left corner, not to the output.
QPointF local(wl_fixed_t x, wl_fixed_t y)
{
    return {wl_fixed_to_double(x), wl_fixed_to_double(y)};
}

// Codes outside these three become NoButton, which button() drops, so side buttons never reach a
// surface.
Qt::MouseButton mouseButton(uint32_t code)
{
    switch (code) {
    case BTN_LEFT:
        return Qt::LeftButton;
    case BTN_RIGHT:
        return Qt::RightButton;
    case BTN_MIDDLE:
        return Qt::MiddleButton;
    default:
        return Qt::NoButton;
    }
}
} // namespace

struct PointerEvents {
    static WaylandClient *client(void *data) { return static_cast<WaylandClient *>(data); }

    // Each event carries the seat's full set of capabilities, so a repeat is normal. setPointer()
    // and setKeyboard() compare it with what they already hold and act only on a change.
    static void capabilities(void *data, wl_seat *, uint32_t capabilities)
    {
        client(data)->setPointer(capabilities & WL_SEAT_CAPABILITY_POINTER);
        client(data)->setKeyboard(capabilities & WL_SEAT_CAPABILITY_KEYBOARD);
    }
    static void seatName(void *, wl_seat *, const char *) {}

    // The focus is stored first because focused() looks the owner up through it. The cursor has to
    // be set again on each enter, with that enter's serial, since the protocol leaves its image
    // undefined until then.
    static void enter(void *data, wl_pointer *, uint32_t serial, wl_surface *surface, wl_fixed_t x, wl_fixed_t y)
    {
        WaylandClient *c = client(data);
        c->pointerFocus_ = surface;
        c->showArrow(serial);
        if (LayerSurface *owner = c->focused())
            emit owner->pointerEntered(local(x, y));
    }
    static void leave(void *data, wl_pointer *, uint32_t, wl_surface *)
    {
        WaylandClient *c = client(data);
        // Looked up before the focus is cleared, or there would be no owner left to tell.
        // Scrolling that no frame has closed yet is dropped, so it cannot count towards the next
        // surface.
        LayerSurface *owner = c->focused();
        c->pointerFocus_ = nullptr;
        c->scroll_ = {};
        if (owner)
            emit owner->pointerLeft();
    }
    static void motion(void *data, wl_pointer *, uint32_t, wl_fixed_t x, wl_fixed_t y)
    {
        if (LayerSurface *owner = client(data)->focused())
            emit owner->pointerMoved(local(x, y));
    }
    static void button(void *data, wl_pointer *, uint32_t, uint32_t, uint32_t code, uint32_t state)
    {
        const Qt::MouseButton which = mouseButton(code);
        if (LayerSurface *owner = client(data)->focused(); owner && which != Qt::NoButton)
            emit owner->buttonChanged(which, state == WL_POINTER_BUTTON_STATE_PRESSED);
    }
    // Sums the frame's events per axis: vertical values of 4.0 and 6.0 leave 10.0 for frame() to
    // deliver as one scroll.
    static void axis(void *data, wl_pointer *, uint32_t, uint32_t axis, wl_fixed_t value)
    {
        WaylandClient *c = client(data);
        (axis == WL_POINTER_AXIS_VERTICAL_SCROLL ? c->scroll_.vertical : c->scroll_.horizontal) += wl_fixed_to_double(value);
        if (c->seatVersion_ < WL_POINTER_FRAME_SINCE_VERSION)
            frame(data, nullptr); // no frames: each event is one
    }
    // Whole wheel steps are kept apart from the distances axis() sums, so wheelAngleDelta()
    // receives both for the same frame.
    static void axisDiscrete(void *data, wl_pointer *, uint32_t axis, int32_t steps)
    {
        WaylandClient *c = client(data);
        (axis == WL_POINTER_AXIS_VERTICAL_SCROLL ? c->scroll_.verticalSteps : c->scroll_.horizontalSteps) += steps;
    }
    static void frame(void *data, wl_pointer *)
    {
        WaylandClient *c = client(data);
        const QPoint delta = wheelAngleDelta(c->scroll_);
        // Reset before the signal and even when no surface has the focus, so the next frame starts
        // from zero.
        c->scroll_ = {};
        if (LayerSurface *owner = c->focused(); owner && !delta.isNull())
            emit owner->scrolled(delta);
    }
    // These stay as empty handlers because libwayland aborts when an event arrives whose listener
    // entry is null.
    static void axisSource(void *, wl_pointer *, uint32_t) {}
    static void axisStop(void *, wl_pointer *, uint32_t, uint32_t) {}
    static void axisValue120(void *, wl_pointer *, uint32_t, int32_t) {}
};

namespace {
// libwayland keeps only the pointer to a listener, so both tables need static lifetime.
const wl_seat_listener seatListener{.capabilities = PointerEvents::capabilities, .name = PointerEvents::seatName};
const wl_pointer_listener pointerListener{.enter = PointerEvents::enter,
                                          .leave = PointerEvents::leave,
                                          .motion = PointerEvents::motion,
                                          .button = PointerEvents::button,
                                          .axis = PointerEvents::axis,
                                          .frame = PointerEvents::frame,
                                          .axis_source = PointerEvents::axisSource,
                                          .axis_stop = PointerEvents::axisStop,
                                          .axis_discrete = PointerEvents::axisDiscrete,
                                          .axis_value120 = PointerEvents::axisValue120};
} // namespace

void WaylandClient::bindSeat(uint32_t global, uint32_t version)
{
    // Binding above the announced version is a protocol error: an announced 8 binds 5, a 3 binds
    // 3. axis() reads the stored number to know whether frames will come.
    seatVersion_ = std::min(version, 5u); // 5: pointer frames and whole wheel notches
    seatGlobal_ = global;
    seat_.reset(static_cast<wl_seat *>(wl_registry_bind(registry_.get(), global, &wl_seat_interface, seatVersion_)));
    wl_seat_add_listener(seat_.get(), &seatListener, this);
}

void WaylandClient::setPointer(bool present)
{
    if (present && !pointer_ && seat_) {
        pointer_.reset(wl_seat_get_pointer(seat_.get()));
        wl_pointer_add_listener(pointer_.get(), &pointerListener, this);
    } else if (!present && pointer_) {
        // Once the wl_pointer is released no leave event can follow, so the owner hears it here,
        // looked up while the focus is still set.
        if (LayerSurface *owner = focused())
            emit owner->pointerLeft();
        pointerFocus_ = nullptr;
        pointer_.reset(); // released where the seat's version offers it
    }
}

void WaylandClient::showArrow(uint32_t serial)
{
    // Loaded on the first enter and kept for later ones. If loading fails, cursorTheme_ stays null
    // and the next enter tries again.
    if (!cursorTheme_ && shm_) {
        const char *size = std::getenv("XCURSOR_SIZE");
        // "48" gives 48 pixels; an unset variable, "abc", "0" or "-8" gives 24.
        const int pixels = size && std::atoi(size) > 0 ? std::atoi(size) : 24;
        cursorTheme_.reset(wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), pixels, shm_.get()));
        wl_cursor *arrow = nullptr;
        if (cursorTheme_)
            arrow = wl_cursor_theme_get_cursor(cursorTheme_.get(), "left_ptr");
        // Themes name the arrow either way, so the second name is tried only when the first is
        // absent.
        if (cursorTheme_ && !arrow)
            arrow = wl_cursor_theme_get_cursor(cursorTheme_.get(), "default");
        if (arrow && arrow->image_count > 0) {
            // Only the first image is used, so an animated arrow stands still and needs no timer.
            wl_cursor_image *image = arrow->images[0];
            cursorSurface_.reset(wl_compositor_create_surface(compositor_.get()));
            // The buffer belongs to the cursor theme and must not be destroyed here. The theme has
            // to outlive this surface, which the member order in the class ensures.
            wl_surface_attach(cursorSurface_.get(), wl_cursor_image_get_buffer(image), 0, 0);
            wl_surface_damage(cursorSurface_.get(), 0, 0, int(image->width), int(image->height));
            wl_surface_commit(cursorSurface_.get());
            cursorHotspotX_ = int(image->hotspot_x);
            cursorHotspotY_ = int(image->hotspot_y);
        }
    }
    // Without a theme the compositor keeps the cursor it shows: still visible.
    if (cursorSurface_)
        wl_pointer_set_cursor(pointer_.get(), serial, cursorSurface_.get(), cursorHotspotX_, cursorHotspotY_);
}

// Null both when the pointer is over nothing of ours and when the surface has no entry in
// surfaces_, so callers must check.
LayerSurface *WaylandClient::focused() const
{
    return pointerFocus_ ? surfaces_.value(pointerFocus_) : nullptr;
}

} // namespace velmora::wayland
