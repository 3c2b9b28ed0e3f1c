// Where the pointer is and which buttons are held, anywhere on the desktop (not only over our
// windows). Reads only; never moves the pointer.
#pragma once
#include <QPointF>

namespace velmora::Pointer {

struct Sample {
    QPointF position;      // Qt global coordinates (top-left origin), in points
    unsigned buttons = 0;  // bit 0 = left, bit 1 = middle, bit 2 = right...; 0 when none is held
};

// Qt's buttons in Sample's bits.
inline unsigned buttonBits(Qt::MouseButtons buttons)
{
    return (buttons & Qt::LeftButton ? 1u : 0u) | (buttons & Qt::MiddleButton ? 2u : 0u) |
           (buttons & Qt::RightButton ? 4u : 0u);
}

// One reading. Cheap enough for a 30 ms timer; allocates nothing.
Sample sample();

// Whether a reading places the pointer anywhere on the screen. False under XWayland, where the
// X server hears of the pointer only while it is over one of our windows and a reading keeps the
// last position once it leaves; there only our windows' own events say where it is.
bool followsEverywhere();

} // namespace velmora::Pointer
