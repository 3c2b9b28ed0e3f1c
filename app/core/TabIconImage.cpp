// Favicon decoding and the tab icon's drawing. The rectangles are given bottom-up, as the icon
// is described (origin at the lower left), and turned over once when drawn.
#include "core/TabIconImage.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace velmora {

namespace {
constexpr double kScale = 2; // pixels per point

// A rectangle of the unflipped 36-pt square in the painter's top-down coordinates.
QRectF topDown(double x, double y, double w, double h)
{
    return QRectF(x, kTabIconSize - y - h, w, h);
}
} // namespace

QImage decodeFavicon(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer); // keeps Qt's allocation limit: no huge claimed sizes
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {};
    if (image.width() / image.devicePixelRatio() < kMinimumFaviconWidth)
        return {};
    return image;
}

QImage composeTabIcon(const QImage &favicon, const QImage &badge)
{
    QImage icon(int(kTabIconSize * kScale), int(kTabIconSize * kScale), QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    icon.setDevicePixelRatio(kScale);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    const QRectF tile = topDown(2, 6, 28, 28).adjusted(-1, -1, 1, 1);
    QPainterPath rounded;
    rounded.addRoundedRect(tile, 7, 7);
    p.save();
    p.setClipPath(rounded);
    p.fillRect(tile, Qt::white);
    p.drawImage(tile.adjusted(3, 3, -3, -3), favicon);
    p.restore();

    if (!badge.isNull()) {
        const QRectF badgeRect = topDown(20, 0, 16, 16);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(badgeRect.adjusted(-1, -1, 1, 1));
        p.drawImage(badgeRect, badge);
    }
    return icon;
}

} // namespace velmora
