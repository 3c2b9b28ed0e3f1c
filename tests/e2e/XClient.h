// A long-running X client for one test (a window manager, an ordinary window), started on a given
// display and stopped by its pid.
#pragma once
#include <QByteArray>
#include <QProcess>
#include <QRect>
#include <memory>
#include <QString>
#include <QStringList>
#include <xcb/xcb.h>

namespace velmora::test {

class XSession;

class XClient {
public:
    XClient(const QString &display, const QString &program, const QStringList &args);
    ~XClient(); // terminates exactly this process, then kills it if it lingers
    XClient(const XClient &) = delete;
    XClient &operator=(const XClient &) = delete;
    bool running() const { return process_.state() == QProcess::Running; }

private:
    QProcess process_;
};

// Another program's unmanaged window (a popup, an on-screen display): override-redirect, so no
// window manager places or lists it, shown on a connection of its own until destroyed.
class UnmanagedWindow {
public:
    // `wmClass`: the program's class, as WM_CLASS names it.
    UnmanagedWindow(const QString &display, const QRect &geometry, const QByteArray &wmClass);
    ~UnmanagedWindow();
    UnmanagedWindow(const UnmanagedWindow &) = delete;
    UnmanagedWindow &operator=(const UnmanagedWindow &) = delete;
    bool shown() const { return window_ != XCB_NONE; }
    void moveTo(int x, int y);

private:
    xcb_connection_t *connection_ = nullptr;
    xcb_window_t window_ = XCB_NONE;
};

// A window manager runs on the session's display: it has named its EWMH check window, which exists.
bool windowManagerAnnounced(const XSession &x);

// openbox managing the session's display; true once it has announced itself (EWMH check window).
bool startOpenbox(const XSession &x, std::unique_ptr<XClient> &openbox);

} // namespace velmora::test
