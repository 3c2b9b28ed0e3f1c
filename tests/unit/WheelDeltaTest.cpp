// A Wayland pointer frame's scroll as Qt's wheel angle delta: whole notches where the device has
// them, the turn in degrees otherwise, with Qt's signs.
#include <gtest/gtest.h>

#include "core/WheelDelta.h"

using namespace velmora;

TEST(WheelDelta, NotchesAndDegreesBecomeEighthsOfADegreeWithQtsSigns)
{
    const struct {
        const char *name;
        AxisFrame frame;
        QPoint angleDelta;
    } rows[] = {
        {"one notch towards the user", {15, 0, 1, 0}, {0, -120}},
        {"one notch away from the user", {-15, 0, -1, 0}, {0, 120}},
        {"two notches in one frame", {30, 0, 2, 0}, {0, -240}},
        {"notches win over a device's own degrees", {10, 0, 1, 0}, {0, -120}},
        {"a touchpad's small turn down", {2.5, 0, 0, 0}, {0, -20}},
        {"a touchpad's turn to the right", {0, 7.5, 0, 0}, {-60, 0}},
        {"one notch to the left", {0, -15, 0, -1}, {120, 0}},
        {"both axes in one frame", {15, -15, 1, -1}, {120, -120}},
        {"nothing", {}, {0, 0}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(wheelAngleDelta(row.frame), row.angleDelta) << row.name;
}
