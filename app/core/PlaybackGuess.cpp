// Position extrapolation and optimistic command guesses.
#include "core/PlaybackGuess.h"

#include <algorithm>

namespace velmora {

double shownPosition(const Track &track, double secondsSincePoll)
{
    if (!track.isPlaying)
        return track.position;
    return std::min(track.duration, track.position + secondsSincePoll);
}

Track guessAfterPlayPause(const Track &track, double secondsSincePoll)
{
    Track guess = track;
    // Computed from the unchanged `track`, whose isPlaying still tells whether time has passed.
    // Playing at 30 of 200 and read 4 seconds ago, it freezes at 34.
    guess.position = shownPosition(track, secondsSincePoll);
    guess.isPlaying = !track.isPlaying;
    return guess;
}

Track guessAfterSeek(const Track &track, double seconds)
{
    Track guess = track;
    // The target is taken as given, without clamping, and the playing state stays as it was.
    guess.position = seconds;
    return guess;
}

} // namespace velmora
