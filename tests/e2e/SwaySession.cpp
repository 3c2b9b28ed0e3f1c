// Starting, driving and reading a headless sway.
#include "SwaySession.h"

#include <QDir>
#include <QFile>
#include <csignal>

#include "VelmoraApp.h"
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

    QProcessEnvironment pointerEnv = environment();
    user.prepare(pointer_, pointerEnv);
    pointer_.start(VelmoraApp::buildDir() + QStringLiteral("/tests/velmora_virtual_pointer"),
                   {QString::number(width), QString::number(height)});
    if (!pointer_.waitForStarted(5000) ||
        !spinUntil([this] { return pointer_.canReadLine() || pointer_.state() == QProcess::NotRunning; }, 5000) ||
        pointer_.readLine().trimmed() != "ready") {
        failure_ = QStringLiteral("the virtual pointer did not start: ") + QString::fromUtf8(pointer_.readAllStandardError());
        return;
    }
}

SwaySession::~SwaySession()
{
    for (QProcess *p : {&pointer_, &sway_}) {
        if (p->state() == QProcess::NotRunning)
            continue;
        p->terminate(); // exactly the process started here
        if (!p->waitForFinished(5000))
            p->kill();
        p->waitForFinished(3000);
    }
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

bool SwaySession::pointerCommand(const QByteArray &command)
{
    if (pointer_.state() != QProcess::Running)
        return false;
    pointer_.write(command + '\n');
    if (!spinUntil([this] { return pointer_.canReadLine(); }, 3000))
        return false;
    return pointer_.readLine().trimmed() == "ok";
}

bool SwaySession::movePointer(int x, int y) { return pointerCommand(QStringLiteral("move %1 %2").arg(x).arg(y).toUtf8()); }
bool SwaySession::press() { return pointerCommand("down"); }
bool SwaySession::release() { return pointerCommand("up"); }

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
