// Turns one Wayland pointer frame's scroll (axis values in degrees of wheel turn, and whole
// notches where the device has them) into Qt's wheel angle delta. Decides only.
#pragma once
#include <QPoint>

namespace velmora {

struct AxisFrame {
    double vertical = 0;   // positive: content scrolls down (the wheel turned towards the user)
    double horizontal = 0; // positive: content scrolls right
    int verticalSteps = 0; // whole notches, when the device reports them
    int horizontalSteps = 0;
};

// Eighths of a degree, 120 per notch, with Qt's signs: positive y = turned away from the user,
// positive x = to the left. Whole notches win over the continuous value.
QPoint wheelAngleDelta(const AxisFrame &frame);

} // namespace velmora
