// The one conversion from the layout tables' unflipped frames (origin bottom-left, y up) to Qt's
// top-left widget geometry. Every view places its children through it.
#pragma once
#include <QRect>
#include <QRectF>

namespace velmora {

// The frame (x, y from the bottom, width, height) in a parent `parentHeight` tall, in Qt terms.
inline QRectF unflip(const QRectF &frame, double parentHeight)
{
    return QRectF(frame.x(), parentHeight - frame.y() - frame.height(), frame.width(), frame.height());
}

// The same, rounded to whole widget coordinates.
inline QRect placeUnflipped(const QRectF &frame, double parentHeight)
{
    return unflip(frame, parentHeight).toRect();
}

} // namespace velmora
