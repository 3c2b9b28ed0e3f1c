// The AppleScript texts sent to the Spotify app (the state read and the playback commands) and
// the command values they stand for. Pure text: sending them is the transport's job.
#pragma once
#include <QString>

namespace velmora {

// One playback command for Spotify; `seconds` is the target of a seek only.
struct SpotifyCommand {
    enum class Kind { playPause, next, previous, seek };
    Kind kind = Kind::playPause;
    double seconds = 0;

    static SpotifyCommand playPause() { return {Kind::playPause, 0}; }
    static SpotifyCommand next() { return {Kind::next, 0}; }
    static SpotifyCommand previous() { return {Kind::previous, 0}; }
    static SpotifyCommand seek(double seconds) { return {Kind::seek, seconds}; }

    bool operator==(const SpotifyCommand &other) const = default;
};

namespace SpotifyScripts {

// Answers the eight fields joined by character 31 (see SpotifyReply).
QString readScript();

// "tell application "Spotify" to playpause", "... next track", "... previous track" or
// "... set player position to <whole seconds>".
QString commandScript(const SpotifyCommand &command);

} // namespace SpotifyScripts
} // namespace velmora
