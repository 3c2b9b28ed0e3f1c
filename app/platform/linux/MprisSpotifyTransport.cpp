// Spotify over MPRIS: one GetAll per read, PlayPause/Next/Previous/SetPosition per command.
// Track ids are normalised (core/SpotifyMpris) so the rest of Velmora sees "spotify:track:<id>".
#include "platform/linux/MprisSpotifyTransport.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QThread>
#include <cmath>

#include "core/ScriptText.h"
#include "core/SpotifyMpris.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/MprisNames.h"

namespace velmora {

namespace {
using namespace Mpris;

// mpris:trackid arrives as an object path (new clients) or a plain text (old ones).
QString reportedTrackID(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

bool meansNoOwner(const QDBusMessage &reply)
{
    return reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}
} // namespace

std::shared_ptr<MprisSpotifyTransport> MprisSpotifyTransport::create(const QDBusConnection &bus)
{
    // Tasks on OSA::queue() may hold the last reference: hand the object back to its own thread.
    return std::shared_ptr<MprisSpotifyTransport>(new MprisSpotifyTransport(bus), [](MprisSpotifyTransport *t) {
        if (QThread::currentThread() == t->thread())
            delete t;
        else
            t->deleteLater();
    });
}

MprisSpotifyTransport::MprisSpotifyTransport(const QDBusConnection &bus)
    : bus_(bus)
{
    auto *watcher = new QDBusServiceWatcher(QLatin1String(busName), bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] { running_ = true; });
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { running_ = false; });

    askOwner(); // the first answer arrives later on this thread; nothing here waits for it
}

bool MprisSpotifyTransport::isRunning() const
{
    // The watcher's match rule may reach the bus after the name changed owner; asking again
    // every few seconds keeps a missed change from lasting.
    if (QThread::currentThread() == thread() && sinceAsked_.hasExpired(2000))
        askOwner();
    return running_.load();
}

void MprisSpotifyTransport::askOwner() const
{
    sinceAsked_.start();
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << QLatin1String(busName);
    auto *self = const_cast<MprisSpotifyTransport *>(this);
    auto *pending = new QDBusPendingCallWatcher(bus_.asyncCall(ask, callTimeoutMs), self);
    connect(pending, &QDBusPendingCallWatcher::finished, self, [self](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<bool> reply = *w;
        if (reply.isValid())
            self->running_ = reply.value();
        w->deleteLater();
    });
}

QDBusMessage MprisSpotifyTransport::call(const QString &interface, const QString &method, const QVariantList &args)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QLatin1String(busName), objectPath, interface, method);
    message.setArguments(args);
    return bus_.call(message, QDBus::Block, callTimeoutMs);
}

OSAResult MprisSpotifyTransport::readReply()
{
    const QDBusMessage reply = call(propertiesInterface, QStringLiteral("GetAll"), {playerInterface});
    if (reply.type() != QDBusMessage::ReplyMessage) {
        if (meansNoOwner(reply))
            running_ = false;
        return OSAResult::failure(0, QVariantMap{{QStringLiteral("error"), reply.errorName() + QStringLiteral(": ") + reply.errorMessage()}});
    }
    const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().value(0));
    const QVariantMap metadata = qdbus_cast<QVariantMap>(properties.value(QStringLiteral("Metadata")));
    const SpotifyReply::Fields fields = SpotifyMpris::fieldsFromPlayer(
        reportedTrackID(metadata.value(QStringLiteral("mpris:trackid"))), metadata,
        properties.value(QStringLiteral("PlaybackStatus")).toString(),
        properties.value(QStringLiteral("Position")).toLongLong());
    return OSAResult::success(SpotifyReply::compose(fields));
}

void MprisSpotifyTransport::perform(const SpotifyCommand &command)
{
    switch (command.kind) {
    case SpotifyCommand::Kind::playPause: call(playerInterface, QStringLiteral("PlayPause")); return;
    case SpotifyCommand::Kind::next: call(playerInterface, QStringLiteral("Next")); return;
    case SpotifyCommand::Kind::previous: call(playerInterface, QStringLiteral("Previous")); return;
    case SpotifyCommand::Kind::seek: seek(command.seconds); return;
    }
}

void MprisSpotifyTransport::seek(double seconds)
{
    // SetPosition is ignored unless it names the current track, so ask which one that is.
    const QDBusMessage reply = call(propertiesInterface, QStringLiteral("Get"), {playerInterface, QStringLiteral("Metadata")});
    if (reply.type() != QDBusMessage::ReplyMessage)
        return;
    const QVariant value = reply.arguments().value(0).value<QDBusVariant>().variant();
    const QVariantMap metadata = qdbus_cast<QVariantMap>(value);
    const std::optional<QString> path = SpotifyMpris::objectPathFor(reportedTrackID(metadata.value(QStringLiteral("mpris:trackid"))));
    if (!path)
        return;
    // Whole seconds, as the AppleScript command sends them.
    const qlonglong microseconds = ScriptText::wholeSeconds(seconds).toLongLong() * 1000000;
    call(playerInterface, QStringLiteral("SetPosition"),
         {QVariant::fromValue(QDBusObjectPath(*path)), QVariant::fromValue(microseconds)});
}

void MprisSpotifyTransport::open()
{
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << QLatin1String(busName);
    const QDBusMessage owned = bus_.call(ask, QDBus::Block, callTimeoutMs);
    if (owned.type() == QDBusMessage::ReplyMessage && owned.arguments().value(0).toBool()) {
        call(rootInterface, QStringLiteral("Raise"));
        return;
    }
    // The Debian package, the Flatpak and the Snap name their entries differently.
    DesktopEntry::startFirst({QStringLiteral("spotify.desktop"), QStringLiteral("com.spotify.Client.desktop"),
                              QStringLiteral("spotify_spotify.desktop")});
}

namespace {
// Created on first use (the main thread, at start-up) and kept for the life of the process.
const std::shared_ptr<MprisSpotifyTransport> &processTransport()
{
    // A connection of Velmora's own, so its time-outs and watches mix with no one else's.
    static const auto *transport = new std::shared_ptr<MprisSpotifyTransport>(MprisSpotifyTransport::create(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("velmora.spotify"))));
    return *transport;
}
} // namespace

std::shared_ptr<SpotifyTransport> systemSpotifyTransport()
{
    return processTransport();
}

void openSpotifyApp()
{
    OSA::queue().async([transport = processTransport()] { transport->open(); });
}

} // namespace velmora
