// The one flip between global points (origin bottom-left, y up) and Qt's global coordinates
// (origin top-left of the primary screen, y down). Used only at the window edge.
#pragma once
#include <QPointF>
#include <QRect>
#include <QRectF>

#include "core/Rect.h"

namespace velmora {

// `primaryTop` is the height of the primary screen: the y of its top edge in bottom-left points.
QRect toQt(const Rect &r, double primaryTop);
Rect fromQt(const QRectF &r, double primaryTop);
Point fromQt(const QPointF &p, double primaryTop);

} // namespace velmora
