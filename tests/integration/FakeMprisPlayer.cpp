// Properties Get/GetAll of a fake player named org.mpris.MediaPlayer2.fake.
#include "integration/FakeMprisPlayer.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace velmora::test {

// Answers as an MPRIS player on the given bus, with one handler for all messages to its object
// path. Calls outside the Properties interface are noted in calls and get an empty reply. Property
// reads are answered from maps built for each message, so a new artUrl or desktopEntry shows in
// the next reply. The messages arrive through the event loop of the thread that owns the object,
// so that loop must run while a client waits.
FakeMprisPlayer::FakeMprisPlayer(const QString &busAddress)
    : connection_(QDBusConnection::connectToBus(busAddress, QStringLiteral("fake-mpris")))
{
    // The object is registered before the name, so a client that sees the name appear finds the
    // object in place. The first failure stops the chain and leaves registered_ false.
    registered_ = connection_.isConnected() &&
                  connection_.registerVirtualObject(QStringLiteral("/org/mpris/MediaPlayer2"), this) &&
                  connection_.registerService(QStringLiteral("org.mpris.MediaPlayer2.fake"));
}

FakeMprisPlayer::~FakeMprisPlayer()
{
    connection_.unregisterObject(QStringLiteral("/org/mpris/MediaPlayer2"));
    // Closing the connection also gives up the service name.
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-mpris"));
}

QString FakeMprisPlayer::introspect(const QString &) const
{
    return {};
}

bool FakeMprisPlayer::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    if (message.interface() != QLatin1String("org.freedesktop.DBus.Properties")) {
        calls << message.member();
        // The empty reply lets a waiting caller finish.
        connection.send(message.createReply());
        return true;
    }
    const QVariantMap metadata{
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(QStringLiteral("/fake/1")))},
        {QStringLiteral("xesam:title"), QStringLiteral("Fake Song")},
        {QStringLiteral("xesam:artist"), QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")}},
        {QStringLiteral("xesam:album"), QStringLiteral("Fake Album")},
        {QStringLiteral("mpris:length"), qlonglong(90'000'000)},
        {QStringLiteral("mpris:artUrl"), artUrl},
    };
    const QVariantMap player{
        {QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")},
        {QStringLiteral("Rate"), 1.0},
        {QStringLiteral("Position"), qlonglong(5'000'000)},
        {QStringLiteral("Metadata"), metadata},
    };
    const QVariantMap root{{QStringLiteral("DesktopEntry"), desktopEntry}, {QStringLiteral("Identity"), QStringLiteral("Fake")}};
    const QList<QVariant> args = message.arguments();
    // The first argument names the interface asked about. Whatever is not the root interface, a
    // missing argument included, gets the player's properties.
    const QVariantMap &props = args.value(0).toString() == QLatin1String("org.mpris.MediaPlayer2") ? root : player;
    if (message.member() == QLatin1String("GetAll")) {
        connection.send(message.createReply(QVariant::fromValue(props)));
        return true;
    }
    if (message.member() == QLatin1String("Get") && props.contains(args.value(1).toString())) {
        // Get must return a D-Bus variant, hence the wrapper, while GetAll returns the plain map.
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(props.value(args.value(1).toString())))));
        return true;
    }
    // Also reached by Set and by unknown properties, so these callers get an error at once instead
    // of waiting for a timeout.
    connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"), QStringLiteral("no")));
    return true;
}

} // namespace velmora::test
