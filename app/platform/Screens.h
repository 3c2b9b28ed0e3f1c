// The screens' facts as the notch geometry needs them, in bottom-left global points.
// Reads only.
#pragma once
#include <optional>
#include <vector>

#include "core/NotchGeometry.h"
#include "core/RootPosition.h"

namespace velmora::Screens {

// Every screen in the system's order.
std::vector<ScreenFacts> all();
// Index in all() of the main (primary) screen.
std::optional<size_t> mainIndex();
// Height of the primary screen: the flip line between bottom-left and Qt coordinates.
double primaryTop();
// The highest device pixel ratio of the screens (1 without any): covers are kept sharp for it.
double largestDevicePixelRatio();
// Every screen's area in native pixels (its logical top-left, which Qt keeps native, and its
// logical size times its device pixel ratio) with that ratio, primary first: what maps an X root
// position to logical coordinates.
std::vector<NativeScreen> native();

} // namespace velmora::Screens
