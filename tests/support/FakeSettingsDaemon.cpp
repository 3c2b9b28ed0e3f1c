// org.gnome.SettingsDaemon.MediaKeys at /org/gnome/SettingsDaemon/MediaKeys.
#include "support/FakeSettingsDaemon.h"

#include <QDBusMessage>

namespace velmora::test {

namespace {
// Serves the desktop's media-key object on a bus connection of its own. Incoming calls are written
// down as text and answered with an empty reply, while press() sends the key signal. The two are
// independent: no grab has to come before a press.
const QString service = QStringLiteral("org.gnome.SettingsDaemon.MediaKeys");
const QString path = QStringLiteral("/org/gnome/SettingsDaemon/MediaKeys");
const QString interface = QStringLiteral("org.gnome.SettingsDaemon.MediaKeys");
} // namespace

// The name is declared before the connection in the class, so it is ready when the connection is
// opened with it.
FakeSettingsDaemon::FakeSettingsDaemon(const QString &busAddress)
    : connectionName_(QStringLiteral("fake-settings-daemon")),
      connection_(QDBusConnection::connectToBus(busAddress, connectionName_))
{
    registered_ = connection_.isConnected() && connection_.registerVirtualObject(path, this) &&
                  connection_.registerService(service);
}

FakeSettingsDaemon::~FakeSettingsDaemon()
{
    connection_.unregisterObject(path);
    QDBusConnection::disconnectFromBus(connectionName_);
}

void FakeSettingsDaemon::press(const QString &application, const QString &key)
{
    // The signal is broadcast, so listeners tell by the first argument whom the key is for.
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, QStringLiteral("MediaPlayerKeyPressed"));
    signal << application << key;
    connection_.send(signal);
}

QString FakeSettingsDaemon::introspect(const QString &) const
{
    return {};
}

bool FakeSettingsDaemon::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    // Left to Qt, which answers with an error; such calls do not appear in `calls`.
    if (message.interface() != interface)
        return false;
    QStringList args;
    for (const QVariant &arg : message.arguments())
        args << arg.toString();
    calls << QStringLiteral("%1(%2)").arg(message.member(), args.join(QStringLiteral(", ")));
    connection.send(message.createReply());
    return true;
}

} // namespace velmora::test
