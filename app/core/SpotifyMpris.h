// How Spotify's MPRIS properties become the same eight-field reply its AppleScript gives, and
// how a reported track id becomes the object path SetPosition expects. Pure; no D-Bus here.
#pragma once
#include <QString>
#include <QVariantMap>
#include <optional>

#include "core/SpotifyReply.h"

namespace velmora::SpotifyMpris {

// "spotify:track:<id>" stays; "/com/spotify/<kind>/<id>" becomes "spotify:<kind>:<id>" (so
// episodes stay episodes); the "no track" path gives the empty text; anything else is kept.
QString normalisedTrackID(const QString &reported);

// The object path naming the reported track in SetPosition: the path itself when Spotify
// reports one, "/com/spotify/<kind>/<id>" for a "spotify:<kind>:<id>" id, else none.
std::optional<QString> objectPathFor(const QString &reported);

// The reply fields from the Player interface's values: the reported mpris:trackid (an object
// path or a text), the Metadata map (mpris:length in microseconds), PlaybackStatus ("Playing"
// becomes "playing", as Spotify's AppleScript says it) and Position in microseconds. Without a
// current track the id, names and artwork are empty and both numbers "0", as the read script's
// error branch.
SpotifyReply::Fields fieldsFromPlayer(const QString &reportedTrackID, const QVariantMap &metadata,
                                      const QString &playbackStatus, qint64 positionMicroseconds);

} // namespace velmora::SpotifyMpris
