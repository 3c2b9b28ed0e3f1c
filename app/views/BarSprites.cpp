// Bar images keyed by their placement in sixteenths of a device pixel.
#include "views/BarSprites.h"

#include <QPainter>
#include <QPoint>
#include <QRectF>
#include <algorithm>
#include <cmath>

#include "views/Blend.h"

namespace velmora {

namespace {
// Sixteenths of a pixel, and the whole pixel at or left of them.
qint64 sixteenths(double pixels) { return qint64(std::llround(pixels * BarSprites::steps)); }
// Integer division rounds towards zero, so negative values are rounded away from it by hand: -1
// gives -1, not 0. This keeps the remainder taken in sprite() within 0 to 15.
qint64 wholeBelow(qint64 s)
{
    constexpr int n = BarSprites::steps;
    return s >= 0 ? s / n : -((-s + n - 1) / n);
}
} // namespace

// The returned pointer leads into the cache, so use it before the next call, which may insert or
// clear.
const QImage *BarSprites::sprite(const QRectF &bar, double devicePixelRatio, QPoint &at)
{
    const double dpr = devicePixelRatio;
    // Edges are rounded, and the size follows from them: at density 1, a bar from 2.25 to 4.25
    // gives 36 and 68, hence x = 2, fx = 4 and w = 32.
    const qint64 left = sixteenths(bar.left() * dpr), right = sixteenths(bar.right() * dpr);
    const qint64 top = sixteenths(bar.top() * dpr), bottom = sixteenths(bar.bottom() * dpr);
    const qint64 x = wholeBelow(left), y = wholeBelow(top);
    const int fx = int(left - x * steps), fy = int(top - y * steps);
    // The upper limit keeps each size within its 16 bits of the key; a reversed bar becomes 0 and
    // yields no image.
    const int w = int(std::clamp<qint64>(right - left, 0, 0xffff)), h = int(std::clamp<qint64>(bottom - top, 0, 0xffff));
    if (w == 0 || h == 0)
        return nullptr;
    // 4 bits each for the placement inside the pixel, 16 each for the size, then the density.
    const quint64 key = quint64(fx) | quint64(fy) << 4 | quint64(w) << 8 | quint64(h) << 24 |
                        quint64(std::llround(dpr * 64)) << 40;
    auto it = sprites_.constFind(key);
    if (it == sprites_.constEnd()) {
        // Emptied before the insertion, so the new image survives and its iterator stays valid.
        if (sprites_.size() >= capacity)
            sprites_.clear();
        it = sprites_.insert(key, render(fx, fy, w, h, dpr));
    }
    at = QPoint(int(x), int(y));
    return &*it;
}

void BarSprites::draw(QPainter &painter, const QRectF &bar, double devicePixelRatio)
{
    QPoint at;
    if (const QImage *image = sprite(bar, devicePixelRatio, at))
        painter.drawImage(QPointF(at) / devicePixelRatio, *image);
}

void BarSprites::blend(QImage &image, const QRectF &bar, double devicePixelRatio)
{
    QPoint at;
    const QImage *source = sprite(bar, devicePixelRatio, at);
    if (!source)
        return;
    // Cuts off what lies outside the image; with no overlap the loop does not run.
    const QRect area = QRect(at, source->size()) & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(source->constScanLine(y - at.y())) + (area.left() - at.x());
        auto *to = reinterpret_cast<QRgb *>(image.scanLine(y)) + area.left();
        for (int x = 0; x < area.width(); ++x)
            to[x] = over(from[x], to[x]);
    }
}

QImage BarSprites::render(int left, int top, int width, int height, double devicePixelRatio) const
{
    // Rounds up so that a partly covered last pixel is kept: 4 + 32 sixteenths need 3 pixels.
    const auto pixels = [](int s) { return (s + steps - 1) / steps; };
    QImage image(pixels(left + width), pixels(top + height), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        // Half the shorter side, in pixels: a width of 32 sixteenths gives a radius of 1.
        const double radius = std::min(width, height) / (2.0 * steps);
        const QRectF bar(double(left) / steps, double(top) / steps, double(width) / steps, double(height) / steps);
        p.drawRoundedRect(bar, radius, radius);
    }
    // Set only after painting, because the bar above is given in device pixels and a density would
    // scale it.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

} // namespace velmora
