// Properties Get/GetAll, the playback methods and the change signals of a fake player.
#include "support/FakeMprisPlayer.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace velmora::test {

// Answers D-Bus calls as a media player would, from one virtual object on its own connection. The
// public fields are the state: each property answer is built from them as they stand when the call
// arrives, and some playback calls change them. Changing a field tells nobody; announce() sends
// the current values, and flood() has a timer retitle the song and call it repeatedly, which needs
// a running event loop.
FakeMprisPlayer::FakeMprisPlayer(const QString &busAddress, const QString &suffix)
    : suffix_(suffix),
      connectionName_(QStringLiteral("fake-mpris-") + suffix),
      connection_(QDBusConnection::connectToBus(busAddress, connectionName_))
{
    QObject::connect(&flood_, &QTimer::timeout, this, [this] {
        // As many as are due by now: a late tick catches up.
        const qint64 due = floodPerSecond_ * floodClock_.elapsed() / 1000;
        // The total due is counted from the flood's start, so rounding never adds up. At 200 a
        // second, a tick at 10 ms brings the total to 2; if the next comes at 25 ms, 200 * 25 /
        // 1000 = 5 and three more go out.
        for (; floodSent_ < due; ++floodSent_) {
            // announce() raises the count after sending, hence the + 1. The count includes earlier
            // announcements: after three of them a flood starts at "<title> 4".
            title = floodBase_ + QLatin1Char(' ') + QString::number(announced + 1);
            announce();
        }
    });
    // The object goes up before the name, so a client that calls as soon as the name appears finds
    // it there.
    registered_ = connection_.isConnected() &&
                  connection_.registerVirtualObject(QStringLiteral("/org/mpris/MediaPlayer2"), this) &&
                  connection_.registerService(busName());
}

FakeMprisPlayer::~FakeMprisPlayer()
{
    connection_.unregisterObject(QStringLiteral("/org/mpris/MediaPlayer2"));
    QDBusConnection::disconnectFromBus(connectionName_);
}

QVariantMap FakeMprisPlayer::playerProperties() const
{
    // Times are in microseconds: the length is 90 s. The track id is wrapped so that it travels as
    // an object path, not a string.
    QVariantMap metadata{
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(QStringLiteral("/fake/1")))},
        {QStringLiteral("xesam:title"), title},
        {QStringLiteral("xesam:artist"), QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")}},
        {QStringLiteral("xesam:album"), QStringLiteral("Fake Album")},
        {QStringLiteral("mpris:length"), qlonglong(90'000'000)},
        {QStringLiteral("mpris:artUrl"), artUrl},
    };
    if (!url.isEmpty())
        metadata.insert(QStringLiteral("xesam:url"), url);
    // The position stays at 5 s, whatever `playing` says or seeked() has signalled.
    return {
        {QStringLiteral("PlaybackStatus"), playing ? QStringLiteral("Playing") : QStringLiteral("Paused")},
        {QStringLiteral("Rate"), 1.0},
        {QStringLiteral("Position"), qlonglong(5'000'000)},
        {QStringLiteral("Metadata"), metadata},
    };
}

void FakeMprisPlayer::announce(const QString &interface)
{
    QVariantMap changed = playerProperties();
    changed.remove(QStringLiteral("Position")); // never signalled
    changed.remove(QStringLiteral("Rate"));
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/mpris/MediaPlayer2"),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The last argument lists properties changed without their value; it is empty because the
    // values are sent along.
    signal << interface << changed << QStringList();
    connection_.send(signal);
    ++announced;
}

void FakeMprisPlayer::seeked(double seconds)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/mpris/MediaPlayer2"),
                                                     QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Seeked"));
    // Seconds to microseconds: 1.5 becomes 1500000.
    signal << qlonglong(seconds * 1e6);
    connection_.send(signal);
}

void FakeMprisPlayer::flood(int perSecond)
{
    flood_.stop();
    if (perSecond <= 0)
        return;
    // Kept from the first flood on. Taking the title again would build on a numbered one, giving
    // "Fake Song 7 8".
    if (floodBase_.isEmpty())
        floodBase_ = title;
    floodPerSecond_ = perSecond;
    // Count and clock restart together: a leftover count of 500 would keep a new flood of 100 a
    // second silent for 5 s.
    floodSent_ = 0;
    floodClock_.start();
    flood_.setInterval(10);
    flood_.start();
}

QString FakeMprisPlayer::introspect(const QString &) const
{
    return {};
}

bool FakeMprisPlayer::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    // Returning false would make Qt send an error reply, which ends the caller's wait. Nothing is
    // recorded in this mode.
    if (hangs)
        return true; // taken, never answered
    if (message.interface() != QLatin1String("org.freedesktop.DBus.Properties")) {
        // Methods with no effect here are recorded too and get the same empty reply.
        calls << message.member();
        if (message.member() == QLatin1String("PlayPause"))
            playing = !playing;
        else if (message.member() == QLatin1String("Next"))
            title += QStringLiteral(" (next)");
        connection.send(message.createReply());
        return true;
    }
    ++questions;
    const QVariantMap player = playerProperties();
    QVariantMap root{{QStringLiteral("Identity"), identity}, {QStringLiteral("CanRaise"), true}};
    if (desktopEntry)
        root.insert(QStringLiteral("DesktopEntry"), *desktopEntry);
    const QList<QVariant> args = message.arguments();
    // Any interface name but the root one, even a missing argument, selects the player's
    // properties.
    const QVariantMap &props = args.value(0).toString() == QLatin1String("org.mpris.MediaPlayer2") ? root : player;
    if (message.member() == QLatin1String("GetAll")) {
        connection.send(message.createReply(QVariant::fromValue(props)));
        return true;
    }
    if (message.member() == QLatin1String("Get") && props.contains(args.value(1).toString())) {
        // Get returns a D-Bus variant, hence the extra wrapping; GetAll sends the map as it is.
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(props.value(args.value(1).toString())))));
        return true;
    }
    // Reached for an unknown name, for DesktopEntry when it is unset, and for other members such
    // as Set.
    connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"), QStringLiteral("no")));
    return true;
}

} // namespace velmora::test
