// Starting and driving a sway inside a sway.
#include "NestedSway.h"

#include <QDir>
#include <QFile>

#include "support/StopProcess.h"
#include "support/Wait.h"

namespace velmora::test {

// Writes a small config, starts the inner sway as a Wayland client of the outer one, then finds
// its socket. The first failure goes to failure_ and ends the setup without throwing. Both
// references are kept, so user and outer must outlive this object.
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

    // Listed before the start, so sockets already there can be told from the new one; QDir::System
    // is what makes Qt list sockets.
    const QStringList before = QDir(user.runtimeDir()).entryList({QStringLiteral("wayland-*")}, QDir::System);
    QProcessEnvironment env = outer.environment(); // WAYLAND_DISPLAY: the outer sway
    env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    env.remove(QStringLiteral("SWAYSOCK"));
    failure_ = startSway(user, sway_, env, config, QStringLiteral("WL-1"), socket_);
    if (!failure_.isEmpty()) {
        failure_.prepend(QStringLiteral("the inner one: "));
        return;
    }
    // With wayland-1 there before and wayland-1, wayland-2 and wayland-2.lock after, only
    // wayland-2 passes.
    for (const QString &name : QDir(user.runtimeDir()).entryList({QStringLiteral("wayland-*")}, QDir::System))
        if (!name.endsWith(QStringLiteral(".lock")) && !before.contains(name))
            waylandSocket_ = user.runtimeDir() + QLatin1Char('/') + name;
    if (waylandSocket_.isEmpty())
        failure_ = QStringLiteral("the inner sway made no Wayland socket");
}

NestedSway::~NestedSway()
{
    // Also reached when the constructor failed, whether or not sway_ ever started.
    stopProcess(sway_);
}

QString NestedSway::swaymsg(const QStringList &args) const { return swaymsgAt(user_, socket_, args); }

// Sent through the outer sway, which owns the window; true means it accepted the kill, not that
// the output is already gone.
bool NestedSway::unplug(const QString &name) const
{
    // The wayland backend names each output's window "wlroots - <output>".
    return outer_.swaymsg({QStringLiteral("[title=\"wlroots - %1\"] kill").arg(name)}).contains(QStringLiteral("\"success\": true"));
}

} // namespace velmora::test
