// Centred square crop and the kept cover size.
#include "core/SquareImage.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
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

int coverPixels(double devicePixelRatio)
{
    return int(std::ceil(largestCoverPoints * std::max(1.0, devicePixelRatio)));
}

QImage coverImage(const QImage &image, int side)
{
    // A palette, grey or one-bit picture is scaled in its own format: a one-bit cover comes out
    // as black and white noise. Every cover is kept at 32 bits, scaled or not.
    const QImage square = squareImage(image).convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                                    : QImage::Format_RGB32);
    if (square.isNull() || side <= 0 || (square.width() <= side && square.height() <= side))
        return square;
    QImage scaled = square.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(1);
    return scaled;
}

QImage decodeCoverImage(const QByteArray &data, int side, int minimumWidth)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size(); // from the header; invalid where the format cannot tell
    const int shorter = std::min(size.width(), size.height());
    if (side > 0 && size.isValid() && shorter > side && reader.format() == "jpeg") {
        // The shorter side at `side`: the crop below then loses nothing the view would show.
        const double scale = double(side) / shorter;
        reader.setScaledSize(QSize(std::max(side, int(std::lround(size.width() * scale))),
                                   std::max(side, int(std::lround(size.height() * scale)))));
    }
    QImage image;
    if (!reader.read(&image) || image.isNull() || image.width() < minimumWidth)
        return {}; // a scaled JPEG is at least `side` wide: it was wider than that
    return coverImage(image, side);
}

} // namespace velmora
