// Hover zone rectangles.
#include "core/HoverZones.h"

namespace velmora::HoverZones {

// Derives the zones from frames already computed in NotchGeometry and keeps no state.
Rect closedZone(const NotchGeometry &g, bool strictHover, bool pillShown)
{
    if (strictHover)
        return g.behindNotchRect.tallerBy(aboveScreen);
    // With a notch the pill can be shorter than notchRect, which is topInset high; the union keeps
    // the lower strip inside.
    if (pillShown)
        return g.pillFrame.united(g.notchRect).tallerBy(aboveScreen);
    return g.notchRect.tallerBy(aboveScreen);
}

Rect openZone(const NotchGeometry &g)
{
    return g.fullFrame.grownBy(openMargin).united(g.notchRect).tallerBy(aboveScreen);
}

Rect behindNotchZone(const NotchGeometry &g) { return g.behindNotchRect.tallerBy(aboveScreen); }

Rect sensorRect(const NotchGeometry &g, bool strictHover) { return strictHover ? g.behindNotchRect : Rect{}; }

} // namespace velmora::HoverZones
