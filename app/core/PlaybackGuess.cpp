// Position extrapolation and optimistic command guesses.
#include "core/PlaybackGuess.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace velmora {

double shownPosition(const Track &track, double secondsSincePoll)
{
    if (!track.isPlaying)
        return track.position;
    return std::min(track.duration, track.position + secondsSincePoll);
}

double secondsToNextShownChange(const Track &track, double position, double barPixels, double slack)
{
    const double d = track.duration;
    const double never = std::numeric_limits<double>::infinity();
    if (!track.isPlaying || !std::isfinite(d) || d <= 0 || !std::isfinite(position) || position >= d)
        return never;
    const double x = std::max(position, 0.0);
    // The next change of each thing shown, or never.
    double changes[3] = {never, never, never};
    // The next whole second of the elapsed time, if the track gets there.
    if (std::floor(x) + 1 <= d)
        changes[0] = std::floor(x) + 1 - x;
    // The remaining time shows its whole seconds rounded down, so it turns just after it passes
    // one; its last turn is to 0:00.
    const double left = d - x;
    if (std::floor(left) >= 1)
        changes[1] = left - std::floor(left);
    if (barPixels > 0 && std::isfinite(barPixels)) {
        const double played = x * barPixels / d;
        if (std::floor(played) + 1 <= barPixels)
            changes[2] = (std::floor(played) + 1 - played) * d / barPixels;
    }
    const double nearest = *std::min_element(std::begin(changes), std::end(changes));
    double wait = nearest;
    for (double change : changes)
        if (change <= nearest + slack)
            wait = std::max(wait, change);
    return wait;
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
