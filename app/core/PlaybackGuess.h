// What the panel shows between polls: the extrapolated position of a playing track, and the
// optimistic guess after a play/pause or a seek, until the next poll reports the real state.
#pragma once
#include "core/Media.h"

namespace velmora {

// The position to show `secondsSincePoll` after the track was read: moving while it plays,
// never past its duration; as read while it is paused.
double shownPosition(const Track &track, double secondsSincePoll);

// Seconds until what the open player shows of `track`, now at `position`, changes by itself: the
// elapsed or remaining time (whole seconds) or the played part of a bar `barPixels` device pixels
// wide (whole pixels). Zero when a change is due now; infinity while nothing moves (paused, at
// the end, or without a length), so the panel need not wake for it.
//
// With `slack`, the wait stretches to take along every other change due within `slack` of the
// nearest one, so that changes close together cost one wake and one repaint: no change then shows
// more than `slack` late, and a wake still always has something to show.
double secondsToNextShownChange(const Track &track, double position, double barPixels, double slack = 0);

// How late the open player's clock may show a change to show it together with the next one: as
// late as a clock ticking four times a second would show it.
constexpr double shownChangeSlack = 0.25;

// The track as it will be right after play/pause: playing flipped, position frozen where it is
// shown now (so it neither jumps back on pause nor forward on play).
Track guessAfterPlayPause(const Track &track, double secondsSincePoll);

// The track right after a seek to `seconds`.
Track guessAfterSeek(const Track &track, double seconds);

} // namespace velmora
