// Painting of symbol and image buttons; a press is reported once, on release inside the button.
#include "views/SymbolButton.h"

#include <QPainter>

namespace velmora {

// Shows either a named symbol or an image, and forwards clicked to onClick if one is set. A
// non-null image_ takes precedence in paintEvent; setSymbol clears it, while setImage keeps the
// symbol's settings, so a null image brings the symbol back.
SymbolButton::SymbolButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onClick)
            onClick();
    });
}

void SymbolButton::setSymbol(const QString &name, double pointSize, SymbolWeight weight)
{
    // The image test matters: asking for the same symbol while an image is shown must still remove
    // the image.
    if (name == symbol_ && pointSize == pointSize_ && weight == weight_ && image_.isNull())
        return;
    symbol_ = name;
    pointSize_ = pointSize;
    weight_ = weight;
    image_ = QImage();
    update();
}

void SymbolButton::setImage(const QImage &image)
{
    image_ = image;
    update();
}

void SymbolButton::setTint(const QColor &tint)
{
    if (tint == tint_)
        return;
    tint_ = tint;
    update();
}

void SymbolButton::setAlpha(double alpha)
{
    if (alpha == alpha_)
        return;
    alpha_ = alpha;
    update();
}

void SymbolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Pressing dims on top of the set alpha: 0.5 becomes 0.275.
    painter.setOpacity(alpha_ * (isDown() ? 0.55 : 1.0));
    const QRectF box = rect();
    if (!image_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Fits the whole image without distortion: 100 by 50 in a 30 by 30 button becomes 30 by
        // 15, centred.
        QSizeF size = QSizeF(image_.size()).scaled(box.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(0, 0), size);
        target.moveCenter(box.center());
        painter.drawImage(target, image_);
        return;
    }
    drawSymbol(painter, box, symbol_, pointSize_, weight_, tint_);
}

} // namespace velmora
