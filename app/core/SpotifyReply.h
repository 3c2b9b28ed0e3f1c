// Spotify's eight-field reply (id, name, artist, album, duration ms, artwork URL, player state,
// position ms, joined by character 31): reading it into a PlayerState.
// Pure text; never talks to Spotify.
#pragma once
#include <QString>

#include "core/Media.h"

namespace velmora::SpotifyReply {

inline constexpr QChar separator = QChar(31);

// A successful reply as a state: nothingPlaying when it has fewer than eight fields or no
// track id, else the track (unreadable numbers read as 0, an unparsable artwork URL as none).
PlayerState parse(const QString &reply);

} // namespace velmora::SpotifyReply
