// A long-running X client for one test (a window manager, an ordinary window), started on a given
// display and stopped by its pid.
#pragma once
#include <QByteArray>
#include <QHash>
#include <QProcess>
#include <QRect>
#include <QSocketNotifier>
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
    QString id() const { return QStringLiteral("0x%1").arg(window_, 0, 16); }
    void moveTo(int x, int y);
    // Takes the pointer and the keyboard, as a screen locker does; true when both were granted.
    // It never raises itself again.
    bool grabInput();

private:
    xcb_connection_t *connection_ = nullptr;
    xcb_window_t window_ = XCB_NONE;
};

// Another program's ordinary window (not override-redirect) on a connection of its own. On a
// bare X server nothing manages it: it maps where it is asked, on top of the others.
class OrdinaryWindow {
public:
    OrdinaryWindow(const QString &display, const QRect &geometry, const QByteArray &wmClass);
    ~OrdinaryWindow();
    OrdinaryWindow(const OrdinaryWindow &) = delete;
    OrdinaryWindow &operator=(const OrdinaryWindow &) = delete;
    bool shown() const { return window_ != XCB_NONE; }
    QString id() const; // "0x...", as xwininfo and xdotool name it
    // Asks the window manager to make it full screen, or no longer (EWMH _NET_WM_STATE).
    void setFullScreen(bool on);

    // XCirculateSubwindowsUp on the root: the lowest shown window another one covers comes to the
    // top (a circulation, which no ConfigureNotify reports).
    void circulateRootUp();
    // Raises itself now and from then on whenever the server reports another window on the root
    // configured (moved or restacked), as a program that insists on being on top does. Works
    // while the test's event loop runs.
    void raiseOnEveryRestack();
    // How often the window `id` ("0x...") was configured since raiseOnEveryRestack.
    int configuredCount(const QString &id) const;

private:
    void raise();
    void readEvents();

    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_window_t window_ = XCB_NONE;
    std::unique_ptr<QSocketNotifier> readable_;
    QHash<xcb_window_t, int> configured_;
};

// A window manager runs on the session's display: it has named its EWMH check window, which exists.
bool windowManagerAnnounced(const XSession &x);

// openbox managing the session's display; true once it has announced itself (EWMH check window).
bool startOpenbox(const XSession &x, std::unique_ptr<XClient> &openbox);

} // namespace velmora::test
