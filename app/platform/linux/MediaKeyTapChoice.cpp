// Which way the media keys come in, chosen once at start: from the desktop's settings daemon
// when its media-key service is on the session bus (it holds the keys, so an X11 grab would
// fail), otherwise through an X11 key grab.
#include "base/Log.h"
#include "platform/linux/SettingsDaemonMediaKeyTap.h"
#include "platform/linux/X11MediaKeyTap.h"

namespace velmora {

std::unique_ptr<MediaKeyTap> MediaKeyTap::create()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (const auto service = SettingsDaemonMediaKeyTap::find(bus)) {
        logLine(QStringLiteral("Media keys: through the settings daemon (%1)").arg(service->name));
        return std::make_unique<SettingsDaemonMediaKeyTap>(bus, *service);
    }
    logLine(QStringLiteral("Media keys: through an X11 key grab"));
    return makeX11MediaKeyTap();
}

} // namespace velmora
