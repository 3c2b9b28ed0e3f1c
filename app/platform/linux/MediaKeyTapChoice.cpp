// Which way the media keys come in, chosen once at start: from the desktop's settings daemon
// when its media-key service is on the session bus (it holds the keys, so an X11 grab would
// fail), otherwise through an X11 key grab, which under a Wayland compositor sees the keys only
// while an X window has focus, and not at all on the native Wayland route: there the keys come
// through `velmora --media-key` bindings.
#include "base/Log.h"
#include "platform/linux/SettingsDaemonMediaKeyTap.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11MediaKeyTap.h"

namespace velmora {

namespace {
bool needBinding = false;

bool waylandSession()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}
} // namespace

std::unique_ptr<MediaKeyTap> MediaKeyTap::create()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (const auto service = SettingsDaemonMediaKeyTap::find(bus)) {
        needBinding = false;
        logLine(QStringLiteral("Media keys: through the settings daemon (%1)").arg(service->name));
        return std::make_unique<SettingsDaemonMediaKeyTap>(bus, *service);
    }
    needBinding = waylandSession();
    if (needBinding && !x11::connection())
        logLine(QStringLiteral("Media keys: no program holds them in this Wayland session and the native route has no "
                               "key grab; bind them to velmora --media-key"));
    else if (needBinding)
        logLine(QStringLiteral("Media keys: through an X11 key grab, which in this Wayland session sees them only while a "
                               "Velmora window has focus; bind them to velmora --media-key"));
    else
        logLine(QStringLiteral("Media keys: through an X11 key grab"));
    return makeX11MediaKeyTap();
}

bool MediaKeyTap::keysNeedBinding() { return needBinding; }

} // namespace velmora
