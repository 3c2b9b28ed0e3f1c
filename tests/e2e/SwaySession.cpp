// Starting, driving and reading a headless sway.
#include "SwaySession.h"

#include <QDir>
#include <QFile>
#include <csignal>

#include "VelmoraApp.h"
#include "support/StopProcess.h"
#include "support/Wait.h"

namespace velmora::test {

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
    file.write(QStringLiteral("output HEADLESS-1 resolution %1x%2 position 0 0 bg %3 solid_color\n"
                              "xwayland enable\n")
                   .arg(width)
                   .arg(height)
                   .arg(background)
                   .toUtf8());
    file.close();
    user.own(config);

    QProcessEnvironment env = user.environment();
    env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    user.prepare(sway_, env);
    sway_.setProcessChannelMode(QProcess::MergedChannels);
    sway_.start(QStringLiteral("sway"), {QStringLiteral("-c"), config});
    if (!sway_.waitForStarted(5000)) {
        failure_ = QStringLiteral("sway did not start: ") + sway_.errorString();
        return;
    }
    const QString socket = QStringLiteral("%1/sway-ipc.%2.%3.sock").arg(user.runtimeDir()).arg(user.uid()).arg(sway_.processId());
    const auto ready = [&] {
        if (!QFile::exists(socket))
            return false;
        socket_ = socket;
        // XWayland starts lazily with the first X client; the output must exist first.
        return swaymsg({QStringLiteral("-t"), QStringLiteral("get_outputs")}).contains(QStringLiteral("HEADLESS-1"));
    };
    if (!spinUntil(ready, 15000)) {
        failure_ = QStringLiteral("sway did not come up: ") + QString::fromUtf8(sway_.readAll());
        return;
    }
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
    stopProcess(sway_);
}

QProcessEnvironment SwaySession::environment() const
{
    QProcessEnvironment env = user_.environment();
    env.insert(QStringLiteral("SWAYSOCK"), socket_);
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay_);
    return env;
}

QString SwaySession::swaymsg(const QStringList &args) const
{
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("SWAYSOCK"), socket_);
    return user_.run(QStringLiteral("swaymsg"), args, extra);
}

bool SwaySession::exec(const QString &commandLine) const
{
    return swaymsg({QStringLiteral("exec"), commandLine}).contains(QStringLiteral("\"success\": true"));
}

QImage SwaySession::capture(const QRect &area) const
{
    const QString file = user_.home() + QStringLiteral("/capture.png");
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
