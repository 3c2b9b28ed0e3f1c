// One read: ListNames, then the Player properties of every player (and the root properties of
// new ones) asked at once, each answer waited for until the shared deadline.
#include "platform/linux/QtMprisService.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <optional>

#include "base/SerialQueue.h"
#include "core/PlayerIdentity.h"
#include "core/SpotifyMpris.h"
#include "platform/linux/MprisNames.h"

namespace velmora {

namespace {
const QString prefix = QStringLiteral("org.mpris.MediaPlayer2.");
using namespace Mpris;

SerialQueue &readQueue() { return SerialQueue::shared("velmora.mpris"); }
SerialQueue &commandQueue() { return SerialQueue::shared("velmora.mpris.commands"); }

QDBusMessage getAll(const QString &busName, const QString &interface)
{
    QDBusMessage m = QDBusMessage::createMethodCall(busName, objectPath, propertiesInterface, QStringLiteral("GetAll"));
    m << interface;
    return m;
}

// The map of a finished GetAll; none when the player did not answer in time. An error answer
// counts as an empty map when `errorIsEmpty` (a player without the root properties still is one).
std::optional<QVariantMap> answer(QDBusPendingCall &call, bool errorIsEmpty = false)
{
    call.waitForFinished(); // bounded by the call's own time-out
    const QDBusMessage reply = call.reply();
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        return qdbus_cast<QVariantMap>(reply.arguments().first());
    const bool silent = reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")
                        || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Timeout");
    if (errorIsEmpty && reply.type() == QDBusMessage::ErrorMessage && !silent)
        return QVariantMap();
    return std::nullopt;
}

// A D-Bus object path ("/", or "/" and elements of letters, digits and underscores).
bool isObjectPath(const QString &path)
{
    static const QRegularExpression valid(QStringLiteral("^/([A-Za-z0-9_]+(/[A-Za-z0-9_]+)*)?$"));
    return valid.match(path).hasMatch();
}

// Property values arrive unwrapped or as a QDBusArgument/QDBusVariant, depending on their type.
QVariant plain(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<QDBusVariant>())
        return v.value<QDBusVariant>().variant();
    return v;
}

QString trackIDOf(const QVariantMap &metadata)
{
    const QVariant v = plain(metadata.value(QStringLiteral("mpris:trackid")));
    if (v.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return v.value<QDBusObjectPath>().path();
    return v.toString();
}

QString artistsOf(const QVariant &value)
{
    const QVariant v = plain(value);
    if (v.metaType() == QMetaType::fromType<QString>())
        return v.toString(); // a few players send one text
    return qdbus_cast<QStringList>(v).join(QStringLiteral(", "));
}

MprisReading readingOf(const QString &busName, const QVariantMap &player)
{
    const QVariantMap metadata = qdbus_cast<QVariantMap>(player.value(QStringLiteral("Metadata")));
    MprisReading r;
    r.busName = busName;
    r.title = plain(metadata.value(QStringLiteral("xesam:title"))).toString();
    r.artist = artistsOf(metadata.value(QStringLiteral("xesam:artist")));
    r.album = plain(metadata.value(QStringLiteral("xesam:album"))).toString();
    r.artUrl = plain(metadata.value(QStringLiteral("mpris:artUrl"))).toString();
    r.url = plain(metadata.value(QStringLiteral("xesam:url"))).toString();
    r.trackID = trackIDOf(metadata);
    r.duration = plain(metadata.value(QStringLiteral("mpris:length"))).toDouble() / 1e6;
    r.position = plain(player.value(QStringLiteral("Position"))).toDouble() / 1e6;
    r.playing = plain(player.value(QStringLiteral("PlaybackStatus"))).toString() == QLatin1String("Playing");
    return r;
}
} // namespace

std::shared_ptr<MprisService> systemMprisService()
{
    // A connection of Velmora's own, so its time-outs mix with no one else's.
    static const auto service = std::make_shared<QtMprisService>(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("velmora.mpris")));
    return service;
}

QtMprisService::QtMprisService(const QDBusConnection &bus, QStringList dataDirs)
    : state_(std::make_shared<State>(bus, std::move(dataDirs)))
{
    // Any player's change makes the next read a full one and is told to the watchers; steady
    // playback signals nothing. The bus passes on only the player interface's property changes.
    state_->bus.connect(QString(), objectPath, propertiesInterface, QStringLiteral("PropertiesChanged"),
                        QStringList{playerInterface}, QString(), this, SLOT(playersChanged()));
    state_->bus.connect(QString(), objectPath, playerInterface, QStringLiteral("Seeked"), this, SLOT(playersChanged()));
    state_->hearsNames = state_->bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                             QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"),
                                             this, SLOT(nameOwnerChanged(QString, QString, QString)));
}

void QtMprisService::playersChanged()
{
    state_->changed = true;
    tellWatchers();
}

void QtMprisService::nameOwnerChanged(const QString &name, const QString &, const QString &)
{
    if (!name.startsWith(prefix) || name == playerctldName)
        return;
    state_->changed = true; // a player came or went
    tellWatchers();
}

void QtMprisService::read(std::function<void(QList<MprisReading>)> done)
{
    std::lock_guard guard(askedLock_);
    asked_ << std::move(done);
    if (asked_.size() == 1) // the first of this turn: the rest join it
        QMetaObject::invokeMethod(this, &QtMprisService::readAsked, Qt::QueuedConnection);
}

void QtMprisService::readAsked()
{
    QList<std::function<void(QList<MprisReading>)>> asked;
    {
        std::lock_guard guard(askedLock_);
        asked = std::exchange(asked_, {});
    }
    if (state_->hearsNames && state_->noPlayers && !state_->changed) {
        for (const auto &done : asked) // no player, and none came since: nothing to ask anyone
            done({});
        return;
    }
    readQueue().async([state = state_, asked = std::move(asked)] {
        const QList<MprisReading> readings = state->read();
        for (const auto &done : asked)
            done(readings);
    });
}

QList<MprisReading> QtMprisService::State::read()
{
    const bool quietPlayers = lastRead.isValid() && lastRead.hasExpired(quietRefreshMs) && !(noPlayers && hearsNames);
    if (changed.exchange(false) || !lastRead.isValid() || quietPlayers) {
        last = readAll();
        lastRead.start();
        return last;
    }
    QList<MprisReading> carried = last;
    const double since = lastRead.elapsed() / 1000.0;
    for (MprisReading &r : carried)
        if (r.playing)
            r.position += since; // mprisTrack keeps it within the duration
    return carried;
}

QtMprisService::Identity QtMprisService::State::identify(const QString &busName, const QVariantMap &root) const
{
    PlayerFacts facts{busName, plain(root.value(QStringLiteral("DesktopEntry"))).toString(),
                      plain(root.value(QStringLiteral("Identity"))).toString()};
    // Files are only read for a player that names no desktop entry, once per bus name.
    const QStringList dirs = dataDirs;
    DesktopEntryLookup entries{
        [dirs](const QString &id) { return !DesktopEntry::locate(id + QStringLiteral(".desktop"), dirs).isEmpty(); },
        [dirs](const QString &name) -> std::optional<QString> {
            for (const DesktopEntry::InstalledApp &app : DesktopEntry::installedApplications(dirs))
                if (app.fields.name == name)
                    return app.id;
            return std::nullopt;
        }};
    return {playerAppID(facts, entries), plain(root.value(QStringLiteral("CanRaise"))).toBool()};
}

QList<MprisReading> QtMprisService::State::readAll()
{
    if (!bus.isConnected())
        return {};
    QElapsedTimer clock;
    clock.start();
    const QDBusMessage list = bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                                      QStringLiteral("/org/freedesktop/DBus"),
                                                                      QStringLiteral("org.freedesktop.DBus"),
                                                                      QStringLiteral("ListNames")),
                                       QDBus::Block, readBoundMs);
    QStringList names;
    for (const QString &name : list.arguments().value(0).toStringList())
        if (name.startsWith(prefix) && name != playerctldName)
            names << name;
    names.sort();
    noPlayers = list.type() == QDBusMessage::ReplyMessage && names.isEmpty();
    for (auto it = identities.begin(); it != identities.end();)
        it = names.contains(it.key()) ? std::next(it) : identities.erase(it);

    // Every question goes out at once; each waits for its answer until the same deadline.
    const int bound = std::max(50, readBoundMs - int(clock.elapsed()));
    struct Asked {
        QString name;
        QDBusPendingCall player;
        std::optional<QDBusPendingCall> root;
    };
    QList<Asked> asked;
    for (const QString &name : names) {
        Asked a{name, bus.asyncCall(getAll(name, playerInterface), bound), std::nullopt};
        if (!identities.contains(name))
            a.root = bus.asyncCall(getAll(name, rootInterface), bound);
        asked << a;
    }
    QList<MprisReading> readings;
    for (Asked &a : asked) {
        const std::optional<QVariantMap> player = answer(a.player);
        if (a.root)
            if (const std::optional<QVariantMap> root = answer(*a.root, true))
                identities.insert(a.name, identify(a.name, *root));
        if (!player || !identities.contains(a.name))
            continue; // no answer in time: left out of this read
        MprisReading r = readingOf(a.name, *player);
        r.appID = identities.value(a.name).appID;
        r.canRaise = identities.value(a.name).canRaise;
        readings << r;
    }
    return readings;
}

void QtMprisService::call(const QString &busName, const QString &method)
{
    commandQueue().async([state = state_, busName, method] {
        const QString &interface = method == QLatin1String("Raise") ? rootInterface : playerInterface;
        state->bus.call(QDBusMessage::createMethodCall(busName, objectPath, interface, method), QDBus::Block,
                        commandTimeoutMs);
        state->changed = true; // the player's answer is read at the next poll, signalled or not
    });
}

void QtMprisService::setPosition(const QString &busName, double seconds)
{
    commandQueue().async([state = state_, busName, seconds] {
        // SetPosition is ignored unless it names the current track, so ask which one that is.
        QDBusMessage get = QDBusMessage::createMethodCall(busName, objectPath, propertiesInterface, QStringLiteral("Get"));
        get << playerInterface << QStringLiteral("Metadata");
        const QDBusMessage reply = state->bus.call(get, QDBus::Block, commandTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        const QString reported = trackIDOf(qdbus_cast<QVariantMap>(plain(reply.arguments().first())));
        // Old Spotify clients report their id as a text; it names the same object path.
        const std::optional<QString> track = isObjectPath(reported) ? reported : SpotifyMpris::objectPathFor(reported);
        if (!track)
            return; // the player cannot be told which track
        QDBusMessage set = QDBusMessage::createMethodCall(busName, objectPath, playerInterface, QStringLiteral("SetPosition"));
        set << QVariant::fromValue(QDBusObjectPath(*track)) << qlonglong(std::max(0.0, seconds) * 1e6);
        state->bus.call(set, QDBus::Block, commandTimeoutMs);
        state->changed = true;
    });
}

} // namespace velmora
