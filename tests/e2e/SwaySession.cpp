// Starting, driving and reading a headless sway.
#include "SwaySession.h"

#include <QDir>
#include <QFile>
#include <csignal>

#include "VelmoraApp.h"
#include "support/StopProcess.h"
#include "support/Wait.h"

namespace velmora::test {

// Each step runs only if the one before it worked; the first problem goes into failure_ and ends
// the setup, so callers must check failure() before using the session. The config has to be on
// disk before sway starts, and sway's sockets have to be known before the pointer client starts,
// because environment() is built from them. user is kept by reference and must outlive the
// session.
SwaySession::SwaySession(const SessionUser &user, const QString &background) : user_(user)
{
    if (!user.failure().isEmpty()) {
        failure_ = user.failure();
        return;
    }
    const QString config = user.home() + QStringLiteral("/sway.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        failure_ = QStringLiteral("cannot write ") + config;
        return;
    }
    // The output named here is the one startSway waits for below, so the two names must stay the
    // same.
    file.write(QStringLiteral("output HEADLESS-1 resolution %1x%2 position 0 0 bg %3 solid_color\n"
                              "xwayland enable\n")
                   .arg(width)
                   .arg(height)
                   .arg(background)
                   .toUtf8());
    file.close();
    user.own(config);

    QProcessEnvironment env = user.environment();
    // With these set, sway needs no monitor, GPU or input device: wlroots makes a virtual output
    // and draws it in software.
    env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    // XWayland starts lazily with the first X client; the output must exist first.
    failure_ = startSway(user, sway_, env, config, QStringLiteral("HEADLESS-1"), socket_);
    if (!failure_.isEmpty())
        return;
    // QDir::System is needed because sockets are not listed as ordinary files. If several match,
    // the last by name wins: wayland-1 over wayland-0.
    for (const QString &name : QDir(user.runtimeDir()).entryList({QStringLiteral("wayland-*")}, QDir::System))
        if (!name.endsWith(QStringLiteral(".lock")))
            waylandDisplay_ = name;
    if (waylandDisplay_.isEmpty()) {
        failure_ = QStringLiteral("sway made no Wayland socket");
        return;
    }

    failure_ = pointer_.start(user, environment(), QStringLiteral("velmora_virtual_pointer"), width, height);
}

SwaySession::~SwaySession()
{
    // This also runs after a failed setup, when sway_ may never have started. pointer_ is
    // destroyed only after this body.
    stopProcess(sway_);
}

QProcessEnvironment SwaySession::environment() const
{
    QProcessEnvironment env = user_.environment();
    env.insert(QStringLiteral("SWAYSOCK"), socket_);
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay_);
    return env;
}

QString SwaySession::swaymsg(const QStringList &args) const { return swaymsgAt(user_, socket_, args); }

QString swaymsgAt(const SessionUser &user, const QString &socket, const QStringList &args)
{
    // Takes the socket as a parameter because startSway has to query sway before any session has
    // stored one.
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("SWAYSOCK"), socket);
    return user.run(QStringLiteral("swaymsg"), args, extra);
}

QString startSway(const SessionUser &user, QProcess &sway, const QProcessEnvironment &env, const QString &config,
                  const QString &firstOutput, QString &socket)
{
    user.prepare(sway, env);
    sway.setProcessChannelMode(QProcess::MergedChannels);
    sway.start(QStringLiteral("sway"), {QStringLiteral("-c"), config});
    if (!sway.waitForStarted(5000))
        return QStringLiteral("sway did not start: ") + sway.errorString();
    // sway puts its own uid and pid in the socket name, such as sway-ipc.1000.4242.sock, so the
    // path can be built only after the start.
    const QString path = QStringLiteral("%1/sway-ipc.%2.%3.sock").arg(user.runtimeDir()).arg(user.uid()).arg(sway.processId());
    const auto ready = [&] {
        return QFile::exists(path) &&
               swaymsgAt(user, path, {QStringLiteral("-t"), QStringLiteral("get_outputs")}).contains(firstOutput);
    };
    // On failure sway may still be running and socket is left untouched; stopping the process is
    // up to the caller.
    if (!spinUntil(ready, 15000))
        return QStringLiteral("sway did not come up: ") + QString::fromUtf8(sway.readAll());
    socket = path;
    return {};
}

bool SwaySession::exec(const QString &commandLine) const
{
    // True means sway accepted the command, not that the program started well or finished.
    return swaymsg({QStringLiteral("exec"), commandLine}).contains(QStringLiteral("\"success\": true"));
}

QImage SwaySession::capture(const QRect &area) const
{
    const QString file = user_.home() + QStringLiteral("/capture.png");
    // Without this, a failed grim would leave the previous capture to be read as the new one.
    QFile::remove(file);
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay_);
    user_.run(QStringLiteral("grim"),
              {QStringLiteral("-g"),
               QStringLiteral("%1,%2 %3x%4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height()), file},
              extra);
    return QImage(file);
}

} // namespace velmora::test
