// Centred square crop.
#include "core/SquareImage.h"

#include <QPainter>
#include <cmath>

namespace velmora {

QImage squareImage(const QImage &image)
{
    const QSizeF size = image.deviceIndependentSize();
    const double w = size.width(), h = size.height();
    if (!(w > 0 && h > 0) || std::abs(w - h) <= 1.0)
        return image;
    const double dpr = image.devicePixelRatio();
    const double side = std::min(w, h);
    const QRect source(int(std::lround((w - side) / 2 * dpr)), int(std::lround((h - side) / 2 * dpr)),
                       int(std::lround(side * dpr)), int(std::lround(side * dpr)));
    QImage out = image.copy(source);
    out.setDevicePixelRatio(dpr);
    return out;
}

} // namespace velmora
