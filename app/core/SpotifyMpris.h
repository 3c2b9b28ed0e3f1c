// Spotify's rules over its MPRIS player: which player is Spotify's, its state from the player's
// reading (track ids normalised to "spotify:track:<id>"), and the object path SetPosition names
// the current track by. Pure; no D-Bus here.
#pragma once
#include <QString>
#include <optional>

#include "core/Media.h"
#include "core/MprisTracks.h"

namespace velmora::SpotifyMpris {

// Spotify's bus name: "org.mpris.MediaPlayer2.spotify" (a second instance adds ".instance<N>").
bool isSpotifyPlayer(const QString &busName);

// "spotify:track:<id>" stays; "/com/spotify/<kind>/<id>" becomes "spotify:<kind>:<id>" (so
// episodes stay episodes); the "no track" path gives the empty text; anything else is kept.
QString normalisedTrackID(const QString &reported);

// The object path naming the reported track in SetPosition: the path itself when Spotify
// reports one, "/com/spotify/<kind>/<id>" for a "spotify:<kind>:<id>" id, else none.
std::optional<QString> objectPathFor(const QString &reported);

// Spotify's player in one read of the MPRIS players: of several instances the first that plays,
// else the first; none when Spotify is not among them.
std::optional<MprisReading> spotifyPlayer(const QList<MprisReading> &readings);

// Spotify's state from its player's reading: notRunning without one; nothingPlaying without a
// current track; else its track (source spotify, the normalised id, texts capped, the artwork
// address only when it parses and is not cut, playing only while "Playing").
PlayerState stateOf(const std::optional<MprisReading> &player);

} // namespace velmora::SpotifyMpris
