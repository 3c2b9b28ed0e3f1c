// Playback: commands from the panel, the media stack and the menu. Each goes to the player that
// owns the track, shows the expected result at once, and pulls the next poll closer so the real
// state replaces the guess; changes pushed before that poll wait for it, as polled ones would.
// Nothing here waits for a player.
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
    guessShown(0.5);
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
    sources_.seek(shown, seconds);
    show(PlayerState::playing(guessAfterSeek(shown, seconds)), clock_.now());
    guessShown(0.6);
}

void Playback::openSource()
{
    // A click that arrives with the panel's opening does not switch applications.
    if (clock_.now() - openedAt_ <= 0.6)
        return;
    if (!state_.isTrack())
        sources_.openSpotify();
    else
        sources_.open(state_.track()); // Spotify started or brought forward, a tab shown, a player raised
    schedulePoll(2);
}

void Playback::openSpotify()
{
    sources_.openSpotify();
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
