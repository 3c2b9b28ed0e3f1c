// Where a position in the X root window's pixels lies in Qt's logical coordinates. Qt keeps each
// screen's native top-left as its logical origin and divides only the offset within the screen
// by that screen's device pixel ratio. Pure.
#pragma once
#include <QPointF>
#include <QRect>
#include <vector>

namespace velmora {

struct NativeScreen {
    QRect native;      // in root pixels
    double ratio = 1;  // its device pixel ratio
};

// Through the screen holding `root`; a point on none maps through the nearest screen, and
// without any screen it stays as it is.
QPointF rootToLogical(QPointF root, const std::vector<NativeScreen> &screens);

} // namespace velmora
