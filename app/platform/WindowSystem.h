// Facts about the window system that change how the panel is drawn and checked: the compositor,
// whether a window can be seen, and which other programs' windows lie above it. Reads only.
#pragma once
#include <optional>
#include <vector>

#include "core/CoveringWindows.h"

class QWidget;

namespace velmora::WindowSystem {

// A compositing manager runs, so translucent windows blend with what lies below them.
bool compositorRunning();

// The window is mapped, and some part of it lies on the screen and is not covered by another
// program's window stacked above it.
bool isOnScreen(const QWidget *window);

// Other programs' windows stacked above `window` (all of them while it was never shown),
// topmost first, with their owners and levels; none when the window system cannot tell. One
// read of the whole stack: only for log lines.
std::optional<std::vector<CoveringWindow>> windowsAbove(const QWidget *window);

} // namespace velmora::WindowSystem
