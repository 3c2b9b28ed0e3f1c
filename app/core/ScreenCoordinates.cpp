// The coordinate flip.
#include "core/ScreenCoordinates.h"

#include <cmath>

namespace velmora {

namespace {
// Mirrors y about primaryTop and keeps x; a rectangle's other horizontal edge becomes its origin.
// With primaryTop 1080, y 1000 and height 80 give Qt y 0.
int whole(double v) { return int(std::lround(v)); }
} // namespace

QRect toQt(const Rect &r, double primaryTop)
{
    return QRect(whole(r.x), whole(primaryTop - r.maxY()), whole(r.width), whole(r.height));
}

Rect fromQt(const QRectF &r, double primaryTop)
{
    return {r.x(), primaryTop - (r.y() + r.height()), r.width(), r.height()};
}

Point fromQt(const QPointF &p, double primaryTop)
{
    return {p.x(), primaryTop - p.y()};
}

} // namespace velmora
