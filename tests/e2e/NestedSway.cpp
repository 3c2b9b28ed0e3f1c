// Starting and driving a sway inside a sway.
#include "NestedSway.h"

#include <QDir>
#include <QFile>

#include "support/StopProcess.h"
#include "support/Wait.h"

namespace velmora::test {

NestedSway::NestedSway(const SessionUser &user, const SwaySession &outer) : user_(user), outer_(outer)
{
    const QString config = user.home() + QStringLiteral("/nested-sway.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        failure_ = QStringLiteral("cannot write ") + config;
        return;
    }
    file.write("xwayland disable\n");
    file.close();
    user.own(config);

    const QStringList before = QDir(user.runtimeDir()).entryList({QStringLiteral("wayland-*")}, QDir::System);
    QProcessEnvironment env = outer.environment(); // WAYLAND_DISPLAY: the outer sway
    env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    env.remove(QStringLiteral("SWAYSOCK"));
    user.prepare(sway_, env);
    sway_.setProcessChannelMode(QProcess::MergedChannels);
    sway_.start(QStringLiteral("sway"), {QStringLiteral("-c"), config});
    if (!sway_.waitForStarted(5000)) {
        failure_ = QStringLiteral("the inner sway did not start: ") + sway_.errorString();
        return;
    }
    const QString socket = QStringLiteral("%1/sway-ipc.%2.%3.sock").arg(user.runtimeDir()).arg(user.uid()).arg(sway_.processId());
    const auto ready = [&] {
        if (!QFile::exists(socket))
            return false;
        socket_ = socket;
        return swaymsg({QStringLiteral("-t"), QStringLiteral("get_outputs")}).contains(QStringLiteral("WL-1"));
    };
    if (!spinUntil(ready, 15000)) {
        failure_ = QStringLiteral("the inner sway did not come up: ") + QString::fromUtf8(sway_.readAll());
        return;
    }
    for (const QString &name : QDir(user.runtimeDir()).entryList({QStringLiteral("wayland-*")}, QDir::System))
        if (!name.endsWith(QStringLiteral(".lock")) && !before.contains(name))
            waylandSocket_ = user.runtimeDir() + QLatin1Char('/') + name;
    if (waylandSocket_.isEmpty())
        failure_ = QStringLiteral("the inner sway made no Wayland socket");
}

NestedSway::~NestedSway()
{
    stopProcess(sway_);
}

QString NestedSway::swaymsg(const QStringList &args) const
{
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("SWAYSOCK"), socket_);
    return user_.run(QStringLiteral("swaymsg"), args, extra);
}

bool NestedSway::unplug(const QString &name) const
{
    // The wayland backend names each output's window "wlroots - <output>".
    return outer_.swaymsg({QStringLiteral("[title=\"wlroots - %1\"] kill").arg(name)}).contains(QStringLiteral("\"success\": true"));
}

} // namespace velmora::test
