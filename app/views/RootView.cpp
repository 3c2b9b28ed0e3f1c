// The panel's content view.
#include "views/RootView.h"

#include <QAccessibleWidget>
#include <QLineF>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVariantAnimation>
#include <algorithm>

#include "core/NotchGeometry.h"
#include "core/Rect.h"
#include "core/Tint.h"
#include "views/Fade.h"
#include "views/Unflipped.h"

namespace velmora {

RootView::RootView(QWidget *player, QWidget *pill) : player_(player), pill_(pill)
{
    setAttribute(Qt::WA_TranslucentBackground);
    player_->setParent(this);
    pill_->setParent(this);
    playerOpacity_ = new QGraphicsOpacityEffect(player_);
    pillOpacity_ = new QGraphicsOpacityEffect(pill_);
    player_->setGraphicsEffect(playerOpacity_);
    pill_->setGraphicsEffect(pillOpacity_);
    // A fully opaque view is drawn directly: through an enabled effect every small update (the
    // bars at 60 Hz, the scrolling title) would render the whole view off screen first.
    for (QGraphicsOpacityEffect *effect : {playerOpacity_, pillOpacity_}) {
        effect->setEnabled(effect->opacity() < 1);
        connect(effect, &QGraphicsOpacityEffect::opacityChanged, effect, [effect](qreal o) { effect->setEnabled(o < 1); });
    }
    pill_->raise(); // stacking bottom to top: layers, player, pill
    tint_ = shownTint_ = tintStops(std::nullopt);
}

QAccessibleInterface *RootView::makeAccessible() { return new QAccessibleWidget(this, QAccessible::Pane); }

void RootView::setTint(const std::optional<std::pair<QColor, QColor>> &colours)
{
    if (tintStops(colours) == tint_)
        return; // every poll sets the tint again: only a change may start a fade
    if (tintFade_)
        tintFade_->stop(); // the new fade starts from the colours on screen
    const auto from = shownTint_;
    const auto to = tintStops(colours);
    auto *fade = new QVariantAnimation(this);
    tintFade_ = fade;
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(600);
    connect(fade, &QVariantAnimation::valueChanged, this, [this, from, to](const QVariant &v) {
        const double t = v.toDouble();
        for (size_t i = 0; i < to.size(); ++i)
            shownTint_[i] = QColor::fromRgbF(from[i].redF() + (to[i].redF() - from[i].redF()) * t,
                                        from[i].greenF() + (to[i].greenF() - from[i].greenF()) * t,
                                        from[i].blueF() + (to[i].blueF() - from[i].blueF()) * t,
                                        from[i].alphaF() + (to[i].alphaF() - from[i].alphaF()) * t);
        update();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    tint_ = to; // the target colours are the state; the fade only paints the way there
}

void RootView::applyGlass(bool glass, bool animated)
{
    const qreal on = glass ? 1 : 0;
    if (!animated) {
        for (const char *name : {"glassAlpha", "tintAlpha", "solidAlpha"})
            stopAnimation(this, name);
        glassAlpha_ = tintAlpha_ = on;
        solidAlpha_ = 1 - on;
        update();
        return;
    }
    animateProperty(this, "glassAlpha", on, 0.3);
    animateProperty(this, "tintAlpha", on, 0.3);
    animateProperty(this, "solidAlpha", 1 - on, 0.3);
}

double RootView::cornerRadius() const
{
    return panelCornerRadius(width(), pillSize.width(), fullSize.width());
}

void RootView::relayout()
{
    // Flush with the top edge, centred: while the window grows the player is revealed downward.
    const QSizeF bounds = size();
    const auto topCentred = [&](QSizeF s) {
        return QRectF((bounds.width() - s.width()) / 2, bounds.height() - s.height(), s.width(), s.height());
    };
    player_->setGeometry(placeUnflipped(topCentred(fullSize), bounds.height()));
    pill_->setGeometry(placeUnflipped(topCentred(pillSize), bounds.height()));
    update();
}

void RootView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

bool RootView::reachesPastCorners(const QRectF &dirty, const QRectF &b, double r)
{
    // The bottom corners are quarter circles of radius r; one point inside them leaves room for
    // the anti-aliased edge and the flattening of the arc.
    const double bottom = std::min(dirty.bottom(), b.bottom());
    const QPointF left(b.left() + r, b.bottom() - r), right(b.right() - r, b.bottom() - r);
    const auto outside = [&](QPointF centre, double x) { return QLineF(centre, QPointF(x, bottom)).length() > r - 1; };
    return bottom > left.y() && ((dirty.left() < left.x() && outside(left, std::max(dirty.left(), b.left())))
                                 || (dirty.right() > right.x() && outside(right, std::min(dirty.right(), b.right()))));
}

void RootView::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF b = rect();
    const double r = cornerRadius();
    // The rounded clip is rasterized afresh on every paint; the small repaints of the bars and
    // the title lie inside the shape, where the clip would change no pixel.
    if (reachesPastCorners(event->rect(), b, r)) {
        QPainterPath shape; // square top corners, rounded bottom ones
        shape.moveTo(b.topLeft());
        shape.lineTo(b.topRight());
        shape.lineTo(b.right(), b.bottom() - r);
        shape.arcTo(QRectF(b.right() - 2 * r, b.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
        shape.lineTo(b.left() + r, b.bottom());
        shape.arcTo(QRectF(b.left(), b.bottom() - 2 * r, 2 * r, 2 * r), -90, -90);
        shape.closeSubpath();
        p.setClipPath(shape);
    }

    if (solidAlpha_ > 0)
        p.fillRect(b, QColor::fromRgbF(0, 0, 0, float(solidAlpha_)));
    if (glassAlpha_ > 0)
        p.fillRect(b, QColor::fromRgbF(0.06f, 0.06f, 0.07f, float(0.55 * glassAlpha_)));
    if (tintAlpha_ > 0) {
        // A diagonal from the upper left to the lower right.
        QLinearGradient g(QPointF(b.left(), b.top() + b.height() * 0.25), QPointF(b.right(), b.top() + b.height() * 0.75));
        g.setColorAt(0, shownTint_[0]);
        g.setColorAt(0.5, shownTint_[1]);
        g.setColorAt(1, shownTint_[2]);
        p.setOpacity(tintAlpha_);
        p.fillRect(b, g);
    }
}

} // namespace velmora
