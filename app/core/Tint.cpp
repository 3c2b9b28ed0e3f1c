// Tint gradient colours.
#include "core/Tint.h"

#include <algorithm>

namespace velmora {

// Derives three gradient stops from two colours. tintStops passes each colour through shade for
// the outer stops and averages the results for the middle one.
QColor shade(const QColor &c, double factor)
{
    const QColor rgb = c.toRgb().isValid() ? c.toRgb() : c;
    float h = 0, s = 0, v = 0, a = 0;
    rgb.getHsvF(&h, &s, &v, &a);
    return QColor::fromHsvF(h, s, std::clamp(float(v * factor), 0.0f, 1.0f), 1.0f);
}

std::array<QColor, 3> tintStops(const std::optional<std::pair<QColor, QColor>> &colours)
{
    const auto [first, second] = colours.value_or(std::pair{QColor::fromRgbF(0.08f, 0.08f, 0.08f),
                                                            QColor::fromRgbF(0.03f, 0.03f, 0.03f)});
    QColor top = shade(first, 1.3), bottom = shade(second, 0.7);
    const QColor t = top.toRgb(), b = bottom.toRgb();
    // The blend uses the shaded colours: the default greys become 0.104 and 0.021, giving 0.0625.
    QColor mid = QColor::fromRgbF((t.redF() + b.redF()) / 2, (t.greenF() + b.greenF()) / 2, (t.blueF() + b.blueF()) / 2);
    if (!mid.isValid())
        mid = top;
    // Alphas are set last because shade returns opaque colours and mid may be a copy of top.
    top.setAlphaF(0.78f);
    mid.setAlphaF(0.72f);
    bottom.setAlphaF(0.78f);
    return {top, mid, bottom};
}

} // namespace velmora
