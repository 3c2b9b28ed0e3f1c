// Playback: commands from the panel, the media stack and the menu. Each goes to the player that
// owns the track, shows the expected result at once, and pulls the next poll closer so the real
// state replaces the guess. Nothing here waits for a player.
#include "controller/Playback.h"

#include "core/PlaybackGuess.h"
#include "sources/MediaSources.h"

namespace velmora {

void Playback::playPause()
{
    if (!state_.isTrack())
        return;
    const Track shown = state_.track();
    sources_.playPause(shown);
    const double now = clock_.now();
    // The shown position neither jumps back on pause nor forward on play.
    show(PlayerState::playing(guessAfterPlayPause(shown, now - lastPoll_)), now);
    schedulePoll(0.5);
}

void Playback::nextTrack()
{
    if (!state_.isTrack())
        return;
    sources_.next(state_.track());
    quickRefresh();
}

void Playback::previousTrack()
{
    if (!state_.isTrack())
        return;
    sources_.previous(state_.track());
    quickRefresh();
}

void Playback::seek(double seconds)
{
    if (!state_.isTrack())
        return;
    const Track shown = state_.track();
    switch (shown.source) {
    case MediaSource::spotify: sources_.spotify().seek(seconds); break;
    case MediaSource::chrome: sources_.chrome().seek(shown.id, seconds); break;
    case MediaSource::safari: sources_.safari().seek(shown.id, seconds); break;
    case MediaSource::system: sources_.seekSystem(shown, seconds); break;
    }
    show(PlayerState::playing(guessAfterSeek(shown, seconds)), clock_.now());
    schedulePoll(0.6);
}

void Playback::openSource()
{
    // A click that arrives with the panel's opening does not switch applications.
    if (clock_.now() - openedAt_ <= 0.6)
        return;
    if (!state_.isTrack()) {
        SpotifyBridge::openSpotify();
    } else {
        const Track &shown = state_.track();
        switch (shown.source) {
        case MediaSource::spotify: SpotifyBridge::openSpotify(); break; // starts it or brings it forward
        case MediaSource::chrome: sources_.chrome().showTab(shown.id); break;
        case MediaSource::safari: sources_.safari().showTab(shown.id); break;
        case MediaSource::system: sources_.openSystem(shown); break; // raises its own player
        }
    }
    schedulePoll(2);
}

void Playback::openSpotify()
{
    SpotifyBridge::openSpotify();
    schedulePoll(2);
}

void Playback::playPauseRow(const Track &track)
{
    sources_.playPause(track);
    schedulePoll(0.4);
}

void Playback::nextRow(const Track &track)
{
    sources_.next(track);
    quickRefresh();
}

} // namespace velmora
