// AppDelegate: playback commands from the panel, the media stack and the menu. Each goes to the
// player that owns the track, shows the expected result at once, and pulls the next poll closer
// so the real state replaces the guess. Nothing here waits for a player.
#include "controller/AppDelegate.h"

#include "core/PlaybackGuess.h"
#include "sources/MediaSources.h"
#include "views/MediaStackView.h"
#include "views/PlayerView.h"

namespace velmora {

void AppDelegate::wirePlayerCommands()
{
    const QPointer<AppDelegate> self(this);
    const auto call = [self](void (AppDelegate::*command)()) {
        return [self, command] { if (self) (self.data()->*command)(); };
    };
    const auto callWith = [self](void (AppDelegate::*command)(const Track &)) {
        return [self, command](const Track &t) { if (self) (self.data()->*command)(t); };
    };
    player->onPlayPause = call(&AppDelegate::playPause);
    player->onNext = call(&AppDelegate::nextTrack);
    player->onPrevious = call(&AppDelegate::previousTrack);
    player->onOpenSource = call(&AppDelegate::openSource);
    player->onSeek = [self](double seconds) { if (self) self->seek(seconds); };
    player->stack->onOpen = callWith(&AppDelegate::openRow);
    player->stack->onPlayPause = callWith(&AppDelegate::playPauseRow);
    player->stack->onNext = callWith(&AppDelegate::nextRow);
}

void AppDelegate::playPause()
{
    if (!state.isTrack())
        return;
    const Track shown = state.track();
    sources->playPause(shown);
    const double now = clock_.now();
    state = PlayerState::playing(guessAfterPlayPause(shown, now - lastPoll));
    lastPoll = now; // the shown position neither jumps back on pause nor forward on play
    render();
    schedulePoll(0.5);
}

void AppDelegate::nextTrack()
{
    if (!state.isTrack())
        return;
    sources->next(state.track());
    quickRefresh();
}

void AppDelegate::previousTrack()
{
    if (!state.isTrack())
        return;
    sources->previous(state.track());
    quickRefresh();
}

void AppDelegate::seek(double seconds)
{
    if (!state.isTrack())
        return;
    const Track shown = state.track();
    sources->seek(shown, seconds);
    state = PlayerState::playing(guessAfterSeek(shown, seconds));
    lastPoll = clock_.now();
    render();
    schedulePoll(0.6);
}

void AppDelegate::openSource()
{
    // A click that arrives with the panel's opening does not switch applications.
    if (clock_.now() - openedAt <= 0.6)
        return;
    if (!state.isTrack())
        sources->openSpotify();
    else
        sources->open(state.track()); // Spotify started or brought forward, a tab shown, a player raised
    schedulePoll(2);
}

void AppDelegate::openRow(const Track &track)
{
    showPlayer(track.playerID());
}

void AppDelegate::playPauseRow(const Track &track)
{
    sources->playPause(track);
    schedulePoll(0.4);
}

void AppDelegate::nextRow(const Track &track)
{
    sources->next(track);
    quickRefresh();
}

} // namespace velmora
