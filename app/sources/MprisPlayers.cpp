// One read at a time, its answer kept as the player list; commands by the track's application.
#include "sources/MprisPlayers.h"

#include <QPointer>

#include "base/MainThread.h"
#include "core/SpotifyMpris.h"

namespace velmora {

// `watch_` is initialised through the member `service_`, since the parameter has been moved from
// by then; this relies on `service_` being declared first. The QPointer turns a late signal into
// nothing once this object is gone.
MprisPlayers::MprisPlayers(std::shared_ptr<MprisService> service, Clock &clock, QObject *parent)
    : QObject(parent), service_(std::move(service)),
      watch_(service_->watch([self = QPointer(this)] {
          if (self)
              emit self->changed();
      })),
      clock_(clock)
{
}

MprisPlayers::~MprisPlayers()
{
    // The service is shared and may outlive this object, so the watch has to be ended explicitly.
    service_->unwatch(watch_);
}

void MprisPlayers::read(std::function<void()> done)
{
    // Queued before the check, so a caller that arrives during a read is answered by that read.
    waiting_ << std::move(done);
    if (reading_)
        return;
    // Set before the call, because the service may answer inside it and `delivered` resets the
    // flag; the other order would leave it stuck on.
    reading_ = true;
    service_->read([self = QPointer(this), generation = generation_](QList<MprisReading> readings) {
        auto deliver = [self, generation, readings = std::move(readings)]() mutable {
            if (!self)
                return;
            // A read started at generation 0 and followed by clear() finds 1 here. Its readings
            // are dropped, but `delivered` still runs so that the waiting callers get their
            // answer.
            if (generation == self->generation_)
                self->delivered(std::move(readings));
            else
                self->delivered(self->players_); // switched off meanwhile: answer with nothing new
        };
        if (isMainThread())
            deliver();
        else
            runOnMain(std::move(deliver));
    });
}

void MprisPlayers::delivered(QList<MprisReading> readings)
{
    readings.removeIf([](const MprisReading &r) { return SpotifyMpris::isSpotifyPlayer(r.busName); });
    players_ = onePerApplication(readings);
    // The moment the positions refer to; tracks() measures the elapsed time from it.
    readAt_ = clock_.now();
    reading_ = false;
    // The list is taken out and `reading_` reset first, because a callback may call read() again,
    // which appends to `waiting_` and starts a new read.
    const QList<std::function<void()>> waiting = std::exchange(waiting_, {});
    for (const auto &done : waiting)
        done();
}

void MprisPlayers::clear()
{
    players_.clear();
    ++generation_;
}

QList<Track> MprisPlayers::tracks() const
{
    QList<Track> list;
    const double since = clock_.now() - readAt_;
    for (const MprisReading &r : players_)
        list << mprisTrack(r, since);
    return list;
}

std::optional<MprisReading> MprisPlayers::playerFor(const Track &track) const
{
    if (track.source != MediaSource::system)
        return std::nullopt;
    // The identifier is derived exactly as in tracks(), so both agree; the elapsed time does not
    // matter for it, hence 0.
    for (const MprisReading &r : players_)
        if (mprisTrack(r, 0).appID == track.appID)
            return r;
    return std::nullopt;
}

bool MprisPlayers::command(const Track &track, const QString &method)
{
    const auto player = playerFor(track);
    if (player)
        service_->call(player->busName, method);
    // True means a listed player was found and the call handed on, not that the player obeyed.
    return player.has_value();
}

bool MprisPlayers::seek(const Track &track, double seconds)
{
    const auto player = playerFor(track);
    if (player)
        service_->setPosition(player->busName, seconds);
    return player.has_value();
}

bool MprisPlayers::raise(const Track &track)
{
    const auto player = playerFor(track);
    if (!player || !player->canRaise)
        return false;
    service_->call(player->busName, QStringLiteral("Raise"));
    return true;
}

} // namespace velmora
