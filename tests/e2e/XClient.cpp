// Starting and stopping X clients by pid.
#include "XClient.h"

#include <QProcessEnvironment>
#include <cstdlib>

#include "XSession.h"
#include "support/Wait.h"

namespace velmora::test {

XClient::XClient(const QString &display, const QString &program, const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the tests' offscreen platform is not for X clients (kwin_x11)
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(program, args);
    process_.waitForStarted(5000);
}

XClient::~XClient()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(5000))
        process_.kill();
    process_.waitForFinished(5000);
}

UnmanagedWindow::UnmanagedWindow(const QString &display, const QRect &geometry, const QByteArray &wmClass)
{
    connection_ = xcb_connect(display.toUtf8().constData(), nullptr);
    if (xcb_connection_has_error(connection_))
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const xcb_window_t w = xcb_generate_id(connection_);
    const uint32_t values[] = {screen->white_pixel, 1}; // background, override-redirect
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(geometry.x()), int16_t(geometry.y()),
                      uint16_t(geometry.width()), uint16_t(geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    const QByteArray instanceAndClass = wmClass.toLower() + '\0' + wmClass + '\0';
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        uint32_t(instanceAndClass.size()), instanceAndClass.constData());
    xcb_map_window(connection_, w);
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); // mapped once this returns
    window_ = w;
}

UnmanagedWindow::~UnmanagedWindow()
{
    xcb_disconnect(connection_); // the server destroys the window with its connection
}

void UnmanagedWindow::moveTo(int x, int y)
{
    const uint32_t position[] = {uint32_t(x), uint32_t(y)};
    xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

bool windowManagerAnnounced(const XSession &x)
{
    const QString check = x.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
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
