// The keyboard focus on X11 and XWayland: the override-redirect panel, which no window manager
// focuses, takes the focus itself (SetInputFocus) only while it holds the keyboard for
// `velmora --panel`, and gives it back to the window that had it. Qt tells when the focus left
// it for another window meanwhile.
#include "platform/linux/X11Display.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <memory>

#include "platform/linux/X11Connection.h"

namespace velmora {

namespace {
struct Holder {
    QPointer<QWidget> window;
    xcb_window_t previous = XCB_NONE; // where the focus was before; none: PointerRoot
    bool focused = false;             // Qt saw the window take the focus
    std::function<void()> lost;
    QMetaObject::Connection watch;
};

Holder &holder()
{
    static Holder h; // main thread only
    return h;
}

xcb_window_t focusNow(xcb_connection_t *c)
{
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> r(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    return r ? r->focus : XCB_NONE;
}
} // namespace

void X11Display::takeKeyboard(QWidget *window, std::function<void()> lost)
{
    xcb_connection_t *c = x11::connection();
    if (!c || !window)
        return;
    Holder &h = holder();
    const auto own = xcb_window_t(window->winId());
    if (h.window != window) {
        const xcb_window_t before = focusNow(c);
        h.previous = before == own ? XCB_NONE : before;
        h.focused = false;
    }
    h.window = window;
    h.lost = std::move(lost);
    QObject::disconnect(h.watch);
    h.watch = QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, window, [window](QWindow *now) {
        Holder &held = holder();
        if (held.window != window)
            return;
        if (now && now == window->windowHandle()) {
            held.focused = true;
            return;
        }
        if (held.focused && held.lost)
            held.lost(); // a click or the window manager gave another window the focus
    });
    // The panel is mapped (it shows the pill, or was just shown): requests on this connection
    // reach the server in order, so the focus goes to a viewable window.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, own, XCB_CURRENT_TIME);
    xcb_flush(c);
}

void X11Display::releaseKeyboard(QWidget *window)
{
    Holder &h = holder();
    xcb_connection_t *c = x11::connection();
    if (!c || !window || h.window != window)
        return;
    QObject::disconnect(h.watch);
    const xcb_window_t previous = h.previous;
    h = Holder{};
    if (focusNow(c) != xcb_window_t(window->winId()))
        return; // it went elsewhere already: that is where it stays
    // The window that had it may be gone: then the focus follows the pointer.
    const xcb_void_cookie_t back = xcb_set_input_focus_checked(
        c, XCB_INPUT_FOCUS_POINTER_ROOT, previous == XCB_NONE ? xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT) : previous,
        XCB_CURRENT_TIME);
    if (xcb_generic_error_t *error = xcb_request_check(c, back)) {
        std::free(error);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
    }
    xcb_flush(c);
}

} // namespace velmora
