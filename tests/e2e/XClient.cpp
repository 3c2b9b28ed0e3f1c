// Starting and stopping X clients by pid.
#include "XClient.h"

#include <QProcessEnvironment>
#include <cstdlib>
#include <cstring>

#include "XSession.h"
#include "support/Wait.h"

namespace velmora::test {

// Runs X programs as child processes and creates plain xcb windows on a given display, so that a
// test can put a window manager, a locker or an ordinary application beside the app. Each window
// type owns its own connection, creates its window through mapWindow, and loses it when the
// connection closes. Requests are mostly followed by a round trip, so the server has handled them
// when the method returns. An ordinary window can also watch the root's children and raise itself
// above whatever is restacked.
XClient::XClient(const QString &display, const QString &program, const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the tests' offscreen platform is not for X clients (kwin_x11)
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(program, args);
    // The result is not reported here; callers find out by polling running().
    process_.waitForStarted(5000);
}

XClient::~XClient()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    // The client gets five seconds to end by itself before it is killed; the wait below then
    // collects a killed process before the QProcess is destroyed.
    if (!process_.waitForFinished(5000))
        process_.kill();
    process_.waitForFinished(5000);
}

namespace {
// Creates a window of `wmClass` on the first screen's root and maps it; returns once the server
// has mapped it.
xcb_window_t mapWindow(xcb_connection_t *c, const QRect &geometry, const QByteArray &wmClass, bool overrideRedirect)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    // The values must stand in the order of their mask bits, lowest first: background pixel, then
    // override-redirect.
    const uint32_t values[] = {screen->white_pixel, overrideRedirect ? 1u : 0u}; // background, override-redirect
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(geometry.x()), int16_t(geometry.y()),
                      uint16_t(geometry.width()), uint16_t(geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    // WM_CLASS holds two null-terminated strings, instance then class: "Video" becomes "video",
    // null, "Video", null, 12 bytes in all.
    const QByteArray instanceAndClass = wmClass.toLower() + '\0' + wmClass + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        uint32_t(instanceAndClass.size()), instanceAndClass.constData());
    xcb_map_window(c, w);
    // The server handles one connection's requests in order, so the reply to this cheap query
    // comes after the requests above were handled.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // mapped once this returns
    return w;
}
} // namespace

UnmanagedWindow::UnmanagedWindow(const QString &display, const QRect &geometry, const QByteArray &wmClass)
{
    connection_ = xcb_connect(display.toUtf8().constData(), nullptr);
    if (!xcb_connection_has_error(connection_))
        window_ = mapWindow(connection_, geometry, wmClass, true);
}

UnmanagedWindow::~UnmanagedWindow()
{
    xcb_disconnect(connection_); // the server destroys the window with its connection
}

void UnmanagedWindow::moveTo(int x, int y)
{
    // A negative coordinate keeps its bit pattern through the cast, and the server reads it back
    // as signed.
    const uint32_t position[] = {uint32_t(x), uint32_t(y)};
    xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

bool UnmanagedWindow::grabInput()
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    auto *pointer = xcb_grab_pointer_reply(
        connection_,
        xcb_grab_pointer(connection_, 0, root, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_POINTER_MOTION,
                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    auto *keyboard = xcb_grab_keyboard_reply(
        connection_, xcb_grab_keyboard(connection_, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    // A reply is null when its request failed, hence the null checks; both grabs must succeed. One
    // that was granted lasts until the connection closes.
    const bool granted = pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS && keyboard &&
                         keyboard->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(pointer);
    std::free(keyboard);
    return granted;
}

OrdinaryWindow::OrdinaryWindow(const QString &display, const QRect &geometry, const QByteArray &wmClass)
{
    connection_ = xcb_connect(display.toUtf8().constData(), nullptr);
    if (xcb_connection_has_error(connection_))
        return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // Without override-redirect a running window manager gets to handle the mapping, so it can
    // frame and place this window.
    window_ = mapWindow(connection_, geometry, wmClass, false);
}

OrdinaryWindow::~OrdinaryWindow()
{
    // The notifier watches the connection's file descriptor, so it has to go before the disconnect
    // closes that descriptor.
    readable_.reset();
    xcb_disconnect(connection_); // the server destroys the window with its connection
}

// Lower-case hex with a 0x prefix, as xwininfo prints ids, so the tests can compare the two as
// strings.
QString OrdinaryWindow::id() const { return QStringLiteral("0x%1").arg(window_, 0, 16); }

void OrdinaryWindow::setFullScreen(bool on)
{
    const auto atom = [this](const char *name) {
        auto *r = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_NONE;
        std::free(r);
        return a;
    };
    // A mapped window's state is changed by asking the window manager through a message to the
    // root. The zeroed data32[2] means that no second state changes along with it.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window_;
    message.type = atom("_NET_WM_STATE");
    message.data.data32[0] = on ? 1 : 0; // _NET_WM_STATE_ADD, _REMOVE
    message.data.data32[1] = atom("_NET_WM_STATE_FULLSCREEN");
    message.data.data32[3] = 1; // from an ordinary application
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    // This proves that the server has passed the message on, not that the window manager has acted
    // on it, so callers still have to wait for the effect.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

void OrdinaryWindow::circulateRootUp()
{
    xcb_circulate_window(connection_, XCB_CIRCULATE_RAISE_LOWEST, root_);
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    // Waiting for a reply can move events from the socket into xcb's queue, where the notifier
    // would not see them.
    readEvents(); // what the round trip queued
}

void OrdinaryWindow::raiseOnEveryRestack()
{
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Waits for the server's answer, so the root's events are selected before the first raise.
    std::free(xcb_request_check(connection_, xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &mask)));
    // The notifier is also the switch for readEvents, which drops events uncounted until it
    // exists.
    readable_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    QObject::connect(readable_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    raise();
    readEvents();
}

// Base 0 accepts the 0x prefix; a window that was never counted gives 0.
int OrdinaryWindow::configuredCount(const QString &id) const { return configured_.value(id.toUInt(nullptr, 0)); }

void OrdinaryWindow::raise()
{
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(connection_);
}

void OrdinaryWindow::readEvents()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
        // The mask strips the top bit, which marks events sent by another client.
        if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY && readable_) {
            const xcb_window_t w = reinterpret_cast<const xcb_configure_notify_event_t *>(event)->window;
            // Skipping the window's own events keeps each raise from triggering the next one.
            if (w != window_) {
                ++configured_[w];
                raise();
            }
        }
        std::free(event);
    }
}

bool windowManagerAnnounced(const XSession &x)
{
    const QString check = x.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    // Without the property the output lacks this separator, so the id is empty and the check
    // fails.
    const QString id = check.section(QStringLiteral("window id # "), 1).trimmed();
    // The check window must exist: a window manager that stopped leaves the property behind.
    return !id.isEmpty() && x.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).contains(QStringLiteral("Window id:"));
}

bool startOpenbox(const XSession &x, std::unique_ptr<XClient> &openbox)
{
    openbox = std::make_unique<XClient>(x.display(), QStringLiteral("openbox"), QStringList{QStringLiteral("--sm-disable")});
    return spinUntil([&] { return openbox->running() && windowManagerAnnounced(x); }, 10000);
}

} // namespace velmora::test
