// Wayland axis values to Qt's wheel angle delta.
#include "core/WheelDelta.h"

#include <cmath>

namespace velmora {

namespace {
int eighths(double degrees, int steps)
{
    return steps != 0 ? -steps * 120 : -int(std::lround(degrees * 8));
}
} // namespace

QPoint wheelAngleDelta(const AxisFrame &frame)
{
    return {eighths(frame.horizontal, frame.horizontalSteps), eighths(frame.vertical, frame.verticalSteps)};
}

} // namespace velmora
