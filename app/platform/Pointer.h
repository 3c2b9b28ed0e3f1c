// One reading of the pointer: where it is and which buttons are held (DisplayBackend::pointer
// reads it).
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

} // namespace velmora::Pointer
