// The two hover zones: where the pointer opens the closed panel and where it keeps the open one.
// Pure rectangles; every zone reaches 40 pt above its top so a pointer pressed against the top
// edge of the screen counts as inside.
#pragma once
#include "core/NotchGeometry.h"

namespace velmora::HoverZones {

inline constexpr double aboveScreen = 40;   // extra height above the top edge
inline constexpr double openMargin = 16;    // the open panel keeps the pointer this far outside it

// strictHover: only the strip behind the notch opens. pillShown: a track is shown and the pill is on.
Rect closedZone(const NotchGeometry &g, bool strictHover, bool pillShown);
Rect openZone(const NotchGeometry &g);
// The strip behind the notch as the sensor's delayed open checks it (whatever strictHover says).
Rect behindNotchZone(const NotchGeometry &g);
// Where the sensor window goes: the strip behind the notch with strict hover; nowhere (empty)
// without it, where the hover zones reach past the strip and a sensor there only swallows clicks.
Rect sensorRect(const NotchGeometry &g, bool strictHover);

} // namespace velmora::HoverZones
