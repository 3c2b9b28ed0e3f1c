// A headless GNOME Shell 43 for one test, run as the session user on its session bus, with a
// private system bus of its own (DBUS_SYSTEM_BUS_ADDRESS) where a minimal fake logind answers, a
// 1920 x 1080 virtual monitor and XWayland. The pointer through mutter's remote-desktop interface (our long-lived client), the
// screen read back with gnome-screenshot (the shell answers only allow-listed callers). Stops
// exactly what it started, by pid.
#pragma once
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <memory>

#include "PointerClient.h"
#include "support/SessionUser.h"

namespace velmora::test {

class GnomeSession {
public:
    static constexpr int width = 1920;
    static constexpr int height = 1080;

    explicit GnomeSession(const SessionUser &user);
    ~GnomeSession();
    GnomeSession(const GnomeSession &) = delete;
    GnomeSession &operator=(const GnomeSession &) = delete;

    // Empty when the shell, XWayland and the pointer are ready, else what failed.
    const QString &failure() const { return failure_; }
    QString shellLog() const { return log_; }

    // Starts a shell command line as the session user with the session's displays.
    bool start(const QString &commandLine);

    // The pointer (and keys: "key KEYSYM") through mutter's remote desktop.
    PointerClient &pointer() { return pointer_; }

    // The whole screen (gnome-screenshot); a null image on failure.
    QImage capture() const;

private:
    enum class Start { Ready, Retry, Failed };
    // The system bus, fake logind, shell and pointer; Retry when the shell did not answer the pointer.
    Start startOnce();
    // Stops everything started so far, each by its pid.
    void stopAll();
    // What the shell's main thread is blocked in, for a failure message.
    QString mainThreadState() const;
    static QList<qint64> childrenOf(qint64 pid);
    QProcessEnvironment environment() const;
    bool startSystemBus();

    const SessionUser &user_;
    QString failure_;
    QString systemBusDir_;
    QString systemBusAddress_;
    qint64 systemBusPid_ = 0;
    QProcess logind_; // a minimal org.freedesktop.login1 on that bus (gjs)
    QProcess shell_;
    QString log_;
    QString xDisplay_;
    QString xAuthority_;
    PointerClient pointer_;
    QList<std::shared_ptr<QProcess>> started_;
};

} // namespace velmora::test
