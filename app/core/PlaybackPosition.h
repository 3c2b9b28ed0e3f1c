// The position shown between polls: extrapolated while playing, never past the end.
#pragma once
#include "core/Media.h"

namespace velmora {

// `sincePoll`: seconds since the track was read.
inline double shownPosition(const Track &t, double sincePoll)
{
    if (!t.isPlaying)
        return t.position;
    const double p = t.position + sincePoll;
    return p < t.duration ? p : t.duration;
}

} // namespace velmora
