// Tint colours from a 16 x 16 reduction of the cover.
#include "core/DominantColors.h"

#include <QPainter>
#include <algorithm>

namespace velmora {

namespace {

// Has to stay even: tintOfHalf covers kSide / 2 columns, and the two halves must meet in the
// middle.
constexpr int kSide = 16;
// Gives grey pixels a small say. A fully saturated pixel weighs 1.08 against 0.08 for a grey one,
// and an all-grey cover still has a sum to divide by.
constexpr double kBaseWeight = 0.08;

// Saturation as in HSV: (1, 0.5, 0.5) gives 0.5. Black has no maximum to divide by and counts as
// 0.
double saturationOf(double r, double g, double b)
{
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    return max > 0 ? (max - min) / max : 0.0;
}

// Weighted mean of columns [firstColumn, firstColumn + 8) over all rows, as the final tint.
QColor tintOfHalf(const QImage &bitmap, int firstColumn)
{
    double weightSum = 0, red = 0, green = 0, blue = 0;
    for (int y = 0; y < kSide; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(bitmap.constScanLine(y));
        for (int x = firstColumn; x < firstColumn + kSide / 2; ++x) {
            // Alpha is not looked at, so a fully transparent pixel left by the fill counts as
            // black.
            const double r = qRed(row[x]) / 255.0, g = qGreen(row[x]) / 255.0, b = qBlue(row[x]) / 255.0;
            const double weight = saturationOf(r, g, b) + kBaseWeight;
            weightSum += weight;
            red += weight * r;
            green += weight * g;
            blue += weight * b;
        }
    }
    if (weightSum <= 0)
        return QColor(Qt::black);

    float hue = 0, saturation = 0, brightness = 0;
    QColor::fromRgbF(float(red / weightSum), float(green / weightSum), float(blue / weightSum))
        .getHsvF(&hue, &saturation, &brightness);
    hue = std::max(hue, 0.0f); // greys report no hue (-1); they keep hue 0 like any other colour
    // Saturation 0.5 becomes 0.755, and 0.7 or more ends at 1. Even a grey gets 0.08, which at hue
    // 0 is a faint red.
    const double livelier = std::min(saturation * 1.35 + 0.08, 1.0);
    // Keeps the tint between dark and mid brightness: 1.0 gives 0.9 and is held at 0.62, while 0.2
    // gives 0.18 and is raised to 0.28.
    const double readable = std::clamp(brightness * 0.9, 0.28, 0.62);
    return QColor::fromHsvF(hue, float(livelier), float(readable), 1.0f);
}

} // namespace

ColorPair dominantColors(const QImage &image)
{
    QImage bitmap(kSide, kSide, QImage::Format_ARGB32);
    if (bitmap.isNull())
        return {QColor(Qt::black), QColor(Qt::black)};
    // A new QImage holds undefined pixels. With a null image nothing is drawn over them, and this
    // fill makes the result a defined dark tint.
    bitmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read below.
        QPainter painter(&bitmap);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The whole image is stretched onto the square, so a cover of another shape is squeezed,
        // not cropped.
        painter.drawImage(QRect(0, 0, kSide, kSide), image);
    }
    // The left half comes first, then the right.
    return {tintOfHalf(bitmap, 0), tintOfHalf(bitmap, kSide / 2)};
}

} // namespace velmora
