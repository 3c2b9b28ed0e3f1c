// Position extrapolation and optimistic command guesses.
#include "core/PlaybackGuess.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

double shownPosition(const Track &track, double secondsSincePoll)
{
    if (!track.isPlaying)
        return track.position;
    return std::min(track.duration, track.position + secondsSincePoll);
}

double secondsToNextShownChange(const Track &track, double position, double barPixels)
{
    const double d = track.duration;
    double wait = std::numeric_limits<double>::infinity();
    if (!track.isPlaying || !std::isfinite(d) || d <= 0 || !std::isfinite(position) || position >= d)
        return wait;
    const double x = std::max(position, 0.0);
    // The next whole second of the elapsed time, if the track gets there.
    if (std::floor(x) + 1 <= d)
        wait = std::floor(x) + 1 - x;
    // The remaining time shows its whole seconds rounded down, so it turns just after it passes
    // one; its last turn is to 0:00.
    const double left = d - x;
    if (std::floor(left) >= 1)
        wait = std::min(wait, left - std::floor(left));
    if (barPixels > 0 && std::isfinite(barPixels)) {
        const double played = x * barPixels / d;
        if (std::floor(played) + 1 <= barPixels)
            wait = std::min(wait, (std::floor(played) + 1 - played) * d / barPixels);
    }
    return wait;
}

Track guessAfterPlayPause(const Track &track, double secondsSincePoll)
{
    Track guess = track;
    guess.position = shownPosition(track, secondsSincePoll);
    guess.isPlaying = !track.isPlaying;
    return guess;
}

Track guessAfterSeek(const Track &track, double seconds)
{
    Track guess = track;
    guess.position = seconds;
    return guess;
}

} // namespace velmora
