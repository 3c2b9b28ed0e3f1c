// The seat's keyboard: the surface holding the keyboard focus (a panel that asked for it) hears
// the keys as Linux input codes, and its enter and leave. The keymap is not read: the panel's
// keys are taken by their codes (core/EvdevKeys).
#include <unistd.h>
#include <wayland-client.h>

#include "platform/wayland/LayerSurface.h"
#include "platform/wayland/WaylandClient.h"

namespace velmora::wayland {

struct KeyboardEvents {
    static WaylandClient *client(void *data) { return static_cast<WaylandClient *>(data); }

    static void keymap(void *, wl_keyboard *, uint32_t, int32_t fd, uint32_t) { ::close(fd); }
    static void enter(void *data, wl_keyboard *, uint32_t, wl_surface *surface, wl_array *)
    {
        WaylandClient *c = client(data);
        c->keyboardFocus_ = surface;
        if (LayerSurface *owner = c->keyboardFocused())
            emit owner->keyboardEntered();
    }
    static void leave(void *data, wl_keyboard *, uint32_t, wl_surface *)
    {
        WaylandClient *c = client(data);
        LayerSurface *owner = c->keyboardFocused();
        c->keyboardFocus_ = nullptr;
        if (owner)
            emit owner->keyboardLeft();
    }
    static void key(void *data, wl_keyboard *, uint32_t, uint32_t, uint32_t code, uint32_t state)
    {
        if (LayerSurface *owner = client(data)->keyboardFocused())
            emit owner->keyChanged(code, state == WL_KEYBOARD_KEY_STATE_PRESSED);
    }
    static void modifiers(void *, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static void repeatInfo(void *, wl_keyboard *, int32_t, int32_t) {}
};

namespace {
const wl_keyboard_listener keyboardListener{.keymap = KeyboardEvents::keymap,
                                            .enter = KeyboardEvents::enter,
                                            .leave = KeyboardEvents::leave,
                                            .key = KeyboardEvents::key,
                                            .modifiers = KeyboardEvents::modifiers,
                                            .repeat_info = KeyboardEvents::repeatInfo};
} // namespace

void WaylandClient::setKeyboard(bool present)
{
    if (present && !keyboard_ && seat_) {
        keyboard_.reset(wl_seat_get_keyboard(seat_.get()));
        wl_keyboard_add_listener(keyboard_.get(), &keyboardListener, this);
    } else if (!present && keyboard_) {
        // The seat's last keyboard went (a virtual one that ended): no other window took the
        // focus, so nobody hears of a leave; a keyboard that comes back enters again.
        keyboardFocus_ = nullptr;
        keyboard_.reset();
    }
}

LayerSurface *WaylandClient::keyboardFocused() const
{
    return keyboardFocus_ ? surfaces_.value(keyboardFocus_) : nullptr;
}

} // namespace velmora::wayland
