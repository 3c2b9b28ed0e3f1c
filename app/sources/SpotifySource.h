// Spotify as one reader of the poll: its state, its playback commands and opening the app. Each
// system reaches Spotify its own way (sources/linux: its MPRIS player; sources/macos: AppleScript),
// chosen by the build. Main thread only; never blocks it.
#pragma once
#include <QObject>
#include <cmath>
#include <functional>

#include "core/Media.h"
#include "core/SpotifyScripts.h"

namespace velmora {

class SpotifySource : public QObject {
public:
    using QObject::QObject;

    // Spotify's state: notRunning, nothingPlaying, notAllowed or its track (id "spotify:track:...").
    // At once when it is known not to run; otherwise later, on the main thread, unless this
    // reader is gone by then.
    virtual void fetch(std::function<void(PlayerState)> completion) = 0;

    // Sends the command while Spotify runs; drops it otherwise. Never starts Spotify.
    virtual void run(const SpotifyCommand &command) = 0;
    void playPause() { run(SpotifyCommand::playPause()); }
    void next() { run(SpotifyCommand::next()); }
    void previous() { run(SpotifyCommand::previous()); }
    // Whole seconds (truncated toward zero); a target that is not a finite number is dropped.
    void seek(double seconds)
    {
        if (std::isfinite(seconds))
            run(SpotifyCommand::seek(seconds));
    }

    // Starts Spotify or brings it forward; does nothing when it is not installed. Returns at once.
    virtual void open() = 0;
};

// This system's Spotify reader.
SpotifySource *systemSpotifySource();

} // namespace velmora
