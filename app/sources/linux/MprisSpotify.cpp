// Spotify's reads and commands over the MPRIS players' service.
#include "sources/linux/MprisSpotify.h"

#include <QPointer>
#include <cmath>

#include "base/MainThread.h"
#include "base/SerialQueue.h"
#include "core/SpotifyMpris.h"
#include "platform/linux/DesktopEntry.h"

namespace velmora {

// Reads and commands are tied together by player_: a read asks the shared MPRIS service for its
// readings, picks Spotify's out of them and stores it, and later commands go to the bus name
// stored there. Until a read has found Spotify, commands are dropped and opening falls back to the
// desktop entries.
MprisSpotify::MprisSpotify(std::shared_ptr<MprisService> service, QObject *parent)
    : SpotifySource(parent), service_(std::move(service))
{
}

void MprisSpotify::fetch(std::function<void(PlayerState)> completion)
{
    service_->read([self = QPointer(this), completion = std::move(completion)](QList<MprisReading> readings) {
        auto deliver = [self, completion, player = SpotifyMpris::spotifyPlayer(readings)] {
            // The pointer is null once this object is destroyed, so a late answer neither writes
            // player_ nor reaches the completion.
            if (!self)
                return;
            // Stored before the completion runs, so a command sent from inside it already goes to
            // the player just read.
            self->player_ = player;
            completion(SpotifyMpris::stateOf(player));
        };
        if (isMainThread())
            deliver();
        else
            runOnMain(std::move(deliver));
    });
}

void MprisSpotify::run(const SpotifyCommand &command)
{
    if (!player_)
        return;
    const QString &busName = player_->busName;
    switch (command.kind) {
    case SpotifyCommand::Kind::playPause: service_->call(busName, QStringLiteral("PlayPause")); return;
    case SpotifyCommand::Kind::next: service_->call(busName, QStringLiteral("Next")); return;
    case SpotifyCommand::Kind::previous: service_->call(busName, QStringLiteral("Previous")); return;
    // Truncation drops the fraction toward zero: 83.9 is sent as 83.
    case SpotifyCommand::Kind::seek: service_->setPosition(busName, std::trunc(command.seconds)); return;
    }
}

void MprisSpotify::open()
{
    if (player_) {
        service_->call(player_->busName, QStringLiteral("Raise"));
        return;
    }
    // The Debian package, the Flatpak and the Snap name their entries differently; finding them
    // reads files, so not on the main thread.
    SerialQueue::shared("velmora.spotify").async([] {
        DesktopEntry::startFirst({QStringLiteral("spotify.desktop"), QStringLiteral("com.spotify.Client.desktop"),
                                  QStringLiteral("spotify_spotify.desktop")});
    });
}

SpotifySource *systemSpotifySource()
{
    return new MprisSpotify;
}

} // namespace velmora
