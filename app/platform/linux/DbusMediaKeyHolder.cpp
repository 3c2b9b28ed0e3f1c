// On Linux desktops the media keys are usually held by the desktop's settings daemon or shortcut
// service; each of them owns a well-known name on the session bus. One asynchronous ListNames.
#include "platform/MediaKeyHolder.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace velmora {

void findMediaKeyHolder(std::function<void(const QString &)> done)
{
    static const struct { const char *busName, *holder; } known[] = {
        {"org.gnome.SettingsDaemon.MediaKeys", "GNOME's settings daemon"},
        {"org.mate.SettingsDaemon", "MATE's settings daemon"},
        {"org.cinnamon.SettingsDaemon.KeybindingHandler", "Cinnamon's settings daemon"},
        {"org.kde.kglobalaccel", "KDE's global shortcuts"},
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        done({});
        return;
    }
    auto *watcher = new QDBusPendingCallWatcher(bus.interface()->asyncCall(QStringLiteral("ListNames")));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [done = std::move(done)](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QStringList> reply = *w;
        const QStringList names = reply.isValid() ? reply.value() : QStringList();
        for (const auto &k : known)
            if (names.contains(QLatin1String(k.busName))) {
                done(QString::fromLatin1(k.holder));
                return;
            }
        done({});
    });
}

} // namespace velmora
