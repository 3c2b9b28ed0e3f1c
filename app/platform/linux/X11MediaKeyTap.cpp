// Media keys on X11: a checked grab of XF86AudioPlay/Next/Prev/Forward/Rewind on every keycode
// that carries them, read through Qt's native event filter. Never decides what a key does.
#include "platform/linux/X11MediaKeyTap.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <xcb/xcb.h>

namespace velmora {

namespace {

// Keysyms of the media keys and the auxiliary key codes they stand for.
constexpr struct { xcb_keysym_t keysym; int code; } mediaKeysyms[] = {
    {0x1008FF14, 16}, // XF86AudioPlay
    {0x1008FF17, 17}, // XF86AudioNext
    {0x1008FF16, 18}, // XF86AudioPrev
    {0x1008FF97, 19}, // XF86AudioForward
    {0x1008FF3E, 20}, // XF86AudioRewind
};

// Null when there is no application object or Qt runs on another platform than X11. start() then
// refuses, and stop() skips the ungrabbing.
xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// start() maps keycodes to codes, grabs them all and installs the filter. From then on Qt hands
// each native event to nativeEventFilter(), which turns grabbed keys into listener calls until
// stop().
class X11MediaKeyTap final : public MediaKeyTap, public QAbstractNativeEventFilter {
public:
    ~X11MediaKeyTap() override { stop(); }

    bool start(Listener listener) override
    {
        // A second start keeps the first listener and drops the new one.
        if (listening_)
            return true;
        xcb_connection_t *c = x11Connection();
        if (!c)
            return false;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        findKeycodes(c);
        // Empty both when the mapping could not be read and when no keycode carries a media key.
        if (codeOf_.isEmpty())
            return false;

        // All or nothing: after one refusal the loop still tries the rest, then ungrab() gives up
        // every key that was won.
        bool ok = true;
        for (auto it = codeOf_.cbegin(); it != codeOf_.cend(); ++it) {
            // Any modifier, so Caps Lock or Num Lock does not hide the key. Asynchronous modes
            // keep keyboard and pointer events flowing during the grab.
            xcb_void_cookie_t cookie = xcb_grab_key_checked(c, 1, root, XCB_MOD_MASK_ANY, it.key(),
                                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t *error = xcb_request_check(c, cookie)) {
                ok = false; // BadAccess (10): another client holds this key
                free(error);
            } else {
                grabbed_ << it.key();
            }
        }
        if (!ok) {
            ungrab(c, root);
            return false;
        }
        listener_ = std::move(listener);
        qGuiApp->installNativeEventFilter(this);
        listening_ = true;
        return true;
    }

    void stop() override
    {
        if (!listening_)
            return;
        listening_ = false;
        // The application object may already be gone when the destructor gets here.
        if (qGuiApp)
            qGuiApp->removeNativeEventFilter(this);
        if (xcb_connection_t *c = x11Connection()) {
            ungrab(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root);
            // The ungrab requests are only queued until this flush.
            xcb_flush(c);
        }
        // A press left in here would make the first press after the next start() look like a
        // repeat.
        down_.clear();
        releasedAt_.clear();
        listener_ = {};
    }

    bool isListening() const override { return listening_; }
    bool isTrusted() const override { return true; }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        // The top bit marks events sent by another client: 0x82 becomes 2, a key press.
        const uint8_t kind = event->response_type & ~0x80;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        const auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
        const auto code = codeOf_.constFind(key->detail);
        if (code == codeOf_.cend() || !grabbed_.contains(key->detail))
            return false;
        MediaKeyGate::Event e;
        e.code = code.value();
        e.down = kind == XCB_KEY_PRESS;
        // A held key repeats either as presses without releases (detectable auto-repeat) or as
        // release/press pairs carrying the same time stamp; both count as repeats.
        e.repeat = e.down && (down_.contains(key->detail) || releasedAt_.value(key->detail) == key->time);
        // Updated only after `repeat` is worked out, or each press would find itself in down_. A
        // release stamped 5000 makes a press stamped 5000 a repeat, while one stamped 5200 is new.
        // The release of such a pair still reaches the listener.
        if (e.down) {
            down_.insert(key->detail);
        } else {
            down_.remove(key->detail);
            releasedAt_.insert(key->detail, key->time);
        }
        if (listener_)
            listener_(e);
        // True consumes the event, so Qt does not process it further.
        return true;
    }

private:
    // Runs only from start(), so a later change of keyboard mapping is not seen until the next
    // one.
    void findKeycodes(xcb_connection_t *c)
    {
        codeOf_.clear();
        const xcb_setup_t *setup = xcb_get_setup(c);
        const int first = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *reply =
            xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, xcb_keycode_t(first), uint8_t(count)), nullptr);
        if (!reply)
            return;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
        const int perCode = reply->keysyms_per_keycode;
        // The keysyms lie flat, perCode for each keycode: with first 8 and perCode 7, keycode 172
        // owns entries 1148 to 1154. Several keycodes may share a code; if one carries two media
        // keysyms, the later column wins.
        for (int i = 0; i < count; ++i)
            for (int j = 0; j < perCode; ++j)
                for (const auto &media : mediaKeysyms)
                    if (syms[i * perCode + j] == media.keysym)
                        codeOf_.insert(xcb_keycode_t(first + i), media.code);
        // syms points into the reply, so it is freed only after the loop.
        free(reply);
    }

    void ungrab(xcb_connection_t *c, xcb_window_t root)
    {
        // Window and modifiers must match those of the grab for the server to release it.
        for (xcb_keycode_t keycode : std::as_const(grabbed_))
            xcb_ungrab_key(c, keycode, root, XCB_MOD_MASK_ANY);
        grabbed_.clear();
    }

    Listener listener_;
    QHash<xcb_keycode_t, int> codeOf_;
    QSet<xcb_keycode_t> grabbed_;
    QSet<xcb_keycode_t> down_;
    // Server time stamp of each key's last release, compared with the next press.
    QHash<xcb_keycode_t, xcb_timestamp_t> releasedAt_;
    bool listening_ = false;
};

} // namespace

std::unique_ptr<MediaKeyTap> makeX11MediaKeyTap()
{
    // Grabs nothing until start() is called.
    return std::make_unique<X11MediaKeyTap>();
}

} // namespace velmora
