// The root-to-logical mapping.
#include "core/RootPosition.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {
// How far `p` lies outside `r` (0 inside), in root pixels.
double distance(QPointF p, const QRect &r)
{
    // At most one of the outer terms is positive, so max gives the gap to the nearer edge, or 0
    // between them. The far edge is left() + width() because QRect::right() lies one pixel short
    // of it.
    const double dx = std::max({double(r.left()) - p.x(), 0.0, p.x() - double(r.left() + r.width())});
    const double dy = std::max({double(r.top()) - p.y(), 0.0, p.y() - double(r.top() + r.height())});
    return std::hypot(dx, dy);
}

bool holds(const QRect &r, QPointF p)
{
    // Far edges are outside, so a point on the border of two adjoining screens belongs to just
    // one.
    return p.x() >= r.left() && p.x() < r.left() + r.width() && p.y() >= r.top() && p.y() < r.top() + r.height();
}
} // namespace

QPointF rootToLogical(QPointF root, const std::vector<NativeScreen> &screens)
{
    if (screens.empty())
        return root;
    auto on = std::find_if(screens.begin(), screens.end(), [root](const NativeScreen &s) { return holds(s.native, root); });
    if (on == screens.end())
        on = std::min_element(screens.begin(), screens.end(), [root](const NativeScreen &a, const NativeScreen &b) {
            return distance(root, a.native) < distance(root, b.native);
        });
    const QPointF origin = on->native.topLeft();
    const double ratio = on->ratio > 0 ? on->ratio : 1;
    // With a screen at x 1920 and ratio 2, root x 2120 gives 1920 + 200 / 2 = 2020.
    return origin + (root - origin) / ratio;
}

} // namespace velmora
