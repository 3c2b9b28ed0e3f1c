// The worked example's screen for the hover and repair rules: 1512 x 982 points, no notch, a
// 24 pt menu bar. behindNotchRect is (656, 978, 200, 4), notchRect (632, 958, 248, 24),
// pillFrame (624, 958, 264, 24), fullFrame (516, 846, 480, 136).
#pragma once
#include "core/NotchGeometry.h"

namespace velmora::test {

inline const NotchGeometry &noNotchGeometry()
{
    static const NotchGeometry g = [] {
        ScreenFacts s;
        s.frame = {0, 0, 1512, 982};
        s.visibleFrame = {0, 0, 1512, 958};
        return NotchGeometry::compute(s);
    }();
    return g;
}

} // namespace velmora::test
