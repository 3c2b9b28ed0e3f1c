// A headless sway 1.7 for one test, run as the session user: a 1920 x 1080 output painted one
// colour by swaybg, XWayland on, its IPC socket for swaymsg, our virtual-pointer client as its
// pointer (a headless seat has none until a client makes one) and grim to read the screen back.
// Stops exactly what it started, by pid.
#pragma once
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include "PointerClient.h"
#include "support/SessionUser.h"

namespace velmora::test {

// swaymsg's output for these arguments, sent to the sway listening on `socket` as `user`.
QString swaymsgAt(const SessionUser &user, const QString &socket, const QStringList &args);

// Starts `sway` as `user` with `env` (the backend chosen there) and `config`, and waits until it
// lists `firstOutput`; its IPC socket goes to `socket`. Empty when it came up, else what failed.
QString startSway(const SessionUser &user, QProcess &sway, const QProcessEnvironment &env, const QString &config,
                  const QString &firstOutput, QString &socket);

class SwaySession {
public:
    static constexpr int width = 1920;
    static constexpr int height = 1080;

    SwaySession(const SessionUser &user, const QString &background);
    ~SwaySession();
    SwaySession(const SwaySession &) = delete;
    SwaySession &operator=(const SwaySession &) = delete;

    // Empty when sway, XWayland and the pointer are ready, else what failed.
    const QString &failure() const { return failure_; }

    // swaymsg's output for these arguments.
    QString swaymsg(const QStringList &args) const;
    // Runs a shell command line inside the session (swaymsg exec): it gets WAYLAND_DISPLAY and
    // XWayland's DISPLAY.
    bool exec(const QString &commandLine) const;
    // The session's environment as sway hands it to what it starts.
    QProcessEnvironment environment() const;
    // The compositor's socket by its absolute path, for a connection made from this process.
    QString waylandSocket() const { return user_.runtimeDir() + QLatin1Char('/') + waylandDisplay_; }

    // The virtual pointer: absolute moves in output pixels, the left button.
    PointerClient &pointer() { return pointer_; }

    // What the screen shows in `area` (grim); a null image on failure.
    QImage capture(const QRect &area) const;

private:
    const SessionUser &user_;
    QString failure_;
    QProcess sway_;
    PointerClient pointer_;
    QString socket_;         // SWAYSOCK
    QString waylandDisplay_; // WAYLAND_DISPLAY
};

} // namespace velmora::test
