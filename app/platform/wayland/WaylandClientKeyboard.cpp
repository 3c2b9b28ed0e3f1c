// The seat's keyboard: the surface holding the keyboard focus (a panel that asked for it) hears
// the keys the panel answers, named by the keymap the compositor hands over (a virtual keyboard
// brings a keymap of its own), and its enter and leave.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "core/WaylandKeys.h"
#include "platform/wayland/LayerSurface.h"
#include "platform/wayland/WaylandClient.h"

namespace velmora::wayland {

struct WaylandClient::Keymap {
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap *keymap = nullptr;
    xkb_state *state = nullptr;

    ~Keymap()
    {
        xkb_state_unref(state);
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
    }
    // Compiles the text keymap in `fd`; false when it cannot be read.
    bool load(int fd, uint32_t size)
    {
        void *text = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text == MAP_FAILED || !context)
            return false;
        keymap = xkb_keymap_new_from_string(context, static_cast<const char *>(text), XKB_KEYMAP_FORMAT_TEXT_V1,
                                            XKB_KEYMAP_COMPILE_NO_FLAGS);
        ::munmap(text, size);
        state = keymap ? xkb_state_new(keymap) : nullptr;
        return state != nullptr;
    }
};

struct KeyboardEvents {
    static WaylandClient *client(void *data) { return static_cast<WaylandClient *>(data); }

    static void keymap(void *data, wl_keyboard *, uint32_t format, int32_t fd, uint32_t size)
    {
        auto map = std::make_shared<WaylandClient::Keymap>();
        const bool loaded = format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && map->load(fd, size);
        ::close(fd);
        client(data)->keymap_ = loaded ? map : nullptr;
    }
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
        WaylandClient *c = client(data);
        LayerSurface *owner = c->keyboardFocused();
        if (!owner || !c->keymap_)
            return;
        xkb_state *xkb = c->keymap_->state;
        const bool shift = xkb_state_mod_name_is_active(xkb, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0;
        const std::optional<int> qtKey = qtKeyForKeysym(xkb_state_key_get_one_sym(xkb, code + 8), shift);
        if (qtKey)
            emit owner->keyChanged(*qtKey, shift ? Qt::ShiftModifier : Qt::NoModifier, state == WL_KEYBOARD_KEY_STATE_PRESSED);
    }
    static void modifiers(void *data, wl_keyboard *, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group)
    {
        if (const auto &map = client(data)->keymap_)
            xkb_state_update_mask(map->state, depressed, latched, locked, 0, 0, group);
    }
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
        keymap_.reset();
        keyboard_.reset();
    }
}

LayerSurface *WaylandClient::keyboardFocused() const
{
    return keyboardFocus_ ? surfaces_.value(keyboardFocus_) : nullptr;
}

} // namespace velmora::wayland
