// The screens' facts as the notch geometry needs them, in bottom-left global points.
// Reads only.
#pragma once
#include <optional>
#include <vector>

#include "core/NotchGeometry.h"

namespace velmora::Screens {

// Every screen in the system's order.
std::vector<ScreenFacts> all();
// Index in all() of the main (primary) screen.
std::optional<size_t> mainIndex();
// Height of the primary screen: the flip line between bottom-left and Qt coordinates.
double primaryTop();
// The highest device pixel ratio of the screens (1 without any): covers are kept sharp for it.
double largestDevicePixelRatio();

} // namespace velmora::Screens
