// Painting of image wells: clip to the rounded rectangle, fill, draw image or placeholder.
#include "views/ArtworkView.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

namespace velmora {

ArtworkView::ArtworkView(QWidget *parent)
    : QWidget(parent)
{
}

QAccessibleInterface *ArtworkView::makeAccessible() { return new QAccessibleWidget(this, QAccessible::Graphic); }

void ArtworkView::setImage(const QImage &image)
{
    // Copies of one image share a cache key, so no pixels are compared; an equal picture built
    // separately counts as new. Null images share the key 0, so clearing an empty well repaints
    // nothing.
    if (image.cacheKey() == image_.cacheKey())
        return; // every poll sets the cover again: only a new one is painted
    image_ = image;
    update();
}

void ArtworkView::setPlaceholder(const QString &symbol, double pointSize, SymbolWeight weight, const QColor &tint)
{
    placeholder_ = symbol;
    placeholderSize_ = pointSize;
    placeholderWeight_ = weight;
    placeholderTint_ = tint;
    update();
}

void ArtworkView::setCornerRadius(double radius)
{
    radius_ = radius;
    update();
}

void ArtworkView::setBackground(const QColor &color)
{
    background_ = color;
    update();
}

void ArtworkView::setAlpha(double alpha)
{
    if (alpha == alpha_)
        return;
    alpha_ = alpha;
    update();
}

// The order matters: opacity and clip are set first, so they apply to the background, the image
// and the placeholder alike.
void ArtworkView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setOpacity(alpha_);
    const QRectF box = rect();
    // With a radius of 0 no clip is set and the whole rectangle is filled.
    if (radius_ > 0) {
        QPainterPath clip;
        clip.addRoundedRect(box, radius_, radius_);
        painter.setClipPath(clip);
    }
    if (background_.alpha() > 0)
        painter.fillRect(box, background_);
    if (!image_.isNull()) {
        // Only the proportions of the image count: 200 x 100 in a 20 x 20 box becomes 20 x 10,
        // centred with 5 free above and below, where the background shows. Smaller images are
        // enlarged the same way.
        QRectF target(QPointF(0, 0), QSizeF(image_.size()).scaled(box.size(), Qt::KeepAspectRatio));
        target.moveCenter(box.center());
        painter.drawImage(target, image_);
    } else if (!placeholder_.isEmpty()) {
        drawSymbol(painter, box, placeholder_, placeholderSize_, placeholderWeight_, placeholderTint_);
    }
}

} // namespace velmora
