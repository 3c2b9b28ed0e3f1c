// The settings daemon's media keys: GrabMediaPlayerKeys on start and whenever Velmora becomes
// active, ReleaseMediaPlayerKeys on stop, each MediaPlayerKeyPressed for "Velmora" turned into a
// press and a release of the matching media key.
#include "platform/linux/SettingsDaemonMediaKeyTap.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>

#include "base/Log.h"

namespace velmora {

namespace {
const QString applicationName = QStringLiteral("Velmora");

// GNOME (and Cinnamon, which answers under GNOME's name), older GNOME, MATE, Cinnamon's own.
const SettingsDaemonMediaKeyTap::Service services[] = {
    {"org.gnome.SettingsDaemon.MediaKeys", "/org/gnome/SettingsDaemon/MediaKeys", "org.gnome.SettingsDaemon.MediaKeys"},
    {"org.gnome.SettingsDaemon", "/org/gnome/SettingsDaemon/MediaKeys", "org.gnome.SettingsDaemon.MediaKeys"},
    {"org.mate.SettingsDaemon", "/org/mate/SettingsDaemon/MediaKeys", "org.mate.SettingsDaemon.MediaKeys"},
    {"org.cinnamon.SettingsDaemon.MediaKeys", "/org/cinnamon/SettingsDaemon/MediaKeys", "org.cinnamon.SettingsDaemon.MediaKeys"},
};

// The daemon's key names and the auxiliary key codes of the media-key table; other keys
// ("Stop", "Repeat", "Shuffle") are not media keys for Velmora.
std::optional<int> codeForKey(const QString &key)
{
    if (key == QLatin1String("Play") || key == QLatin1String("Pause"))
        return 16;
    if (key == QLatin1String("Next"))
        return 17;
    if (key == QLatin1String("Previous"))
        return 18;
    if (key == QLatin1String("FastForward"))
        return 19;
    if (key == QLatin1String("Rewind"))
        return 20;
    return std::nullopt;
}
} // namespace

std::optional<SettingsDaemonMediaKeyTap::Service> SettingsDaemonMediaKeyTap::find(const QDBusConnection &bus)
{
    const QDBusConnectionInterface *daemon = bus.isConnected() ? bus.interface() : nullptr;
    if (!daemon)
        return std::nullopt;
    // One question to the bus daemon itself, which answers at once; the settings daemon is
    // only ever called asynchronously.
    const QStringList names = daemon->registeredServiceNames().value();
    for (const Service &service : services)
        if (names.contains(service.name))
            return service;
    return std::nullopt;
}

SettingsDaemonMediaKeyTap::SettingsDaemonMediaKeyTap(const QDBusConnection &bus, Service service)
    : bus_(bus), service_(std::move(service))
{
}

SettingsDaemonMediaKeyTap::~SettingsDaemonMediaKeyTap() { stop(); }

bool SettingsDaemonMediaKeyTap::start(Listener listener)
{
    if (listening_)
        return true;
    // Matching on the service's name lets only its owner's signals through.
    if (!bus_.connect(service_.name, service_.path, service_.interface, QStringLiteral("MediaPlayerKeyPressed"), this,
                      SLOT(keyPressed(QString, QString))))
        return false;
    listener_ = std::move(listener);
    listening_ = true;
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                grab();
        });
    grab();
    return true;
}

void SettingsDaemonMediaKeyTap::stop()
{
    if (!listening_)
        return;
    listening_ = false;
    listener_ = {};
    if (qGuiApp)
        disconnect(qGuiApp, &QGuiApplication::applicationStateChanged, this, nullptr);
    bus_.disconnect(service_.name, service_.path, service_.interface, QStringLiteral("MediaPlayerKeyPressed"), this,
                    SLOT(keyPressed(QString, QString)));
    QDBusMessage release = QDBusMessage::createMethodCall(service_.name, service_.path, service_.interface,
                                                          QStringLiteral("ReleaseMediaPlayerKeys"));
    release << applicationName;
    bus_.send(release); // nothing waits for the answer: the daemon also drops us when we leave the bus
}

void SettingsDaemonMediaKeyTap::grab()
{
    QDBusMessage call = QDBusMessage::createMethodCall(service_.name, service_.path, service_.interface,
                                                       QStringLiteral("GrabMediaPlayerKeys"));
    call << applicationName << uint(0);
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 3000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<> reply = *w;
        if (reply.isError())
            logLine(QStringLiteral("Media keys: the settings daemon refused the keys: ") + reply.error().message());
        w->deleteLater();
    });
}

void SettingsDaemonMediaKeyTap::keyPressed(const QString &application, const QString &key)
{
    const std::optional<int> code = codeForKey(key);
    if (!listening_ || application != applicationName || !code || !listener_)
        return;
    // The daemon reports a press as one signal: it stands for the key going down and up.
    const Listener listener = listener_; // the listener may stop the tap
    listener({*code, true, false});
    listener({*code, false, false});
}

} // namespace velmora
