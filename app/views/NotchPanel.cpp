// The panel window.
#include "views/NotchPanel.h"

#include <QAccessibleWidget>
#include <QPainterPath>
#include <QRegion>

#include "core/ScreenCoordinates.h"
#include "platform/Screens.h"

namespace velmora {

// Holds the panel's content in a window whose frame can be set at once or animated. Either way the
// change arrives as a Qt geometry change, and each resize stretches the content over the window
// and renews the mask. At most one animation runs at a time: setFrame() and animateFrame() both
// stop the previous one first.
QEasingCurve panelCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.4, 0), QPointF(0.2, 1), QPointF(1, 1));
    return curve;
}

NotchPanel::NotchPanel(QWidget *content, DisplayBackend &display) : TopSpaceWindow(display, level)
{
    setWindowTitle(QStringLiteral("Velmora panel"));
    setFocusPolicy(Qt::NoFocus);
    // Without a compositor translucent corners show black: a window mask rounds them instead.
    setAttribute(Qt::WA_TranslucentBackground, translucent());
    content->setParent(this);
    // resizeEvent() uses content_ without a check, so it has to be set before a resize can be
    // delivered.
    content_ = content;
    resize(480, 200);
}

QAccessibleInterface *NotchPanel::makeAccessible() { return new QAccessibleWidget(this, QAccessible::Window); }

Rect NotchPanel::frame() const { return fromQt(QRectF(geometry()), Screens::primaryTop()); }

void NotchPanel::setFrame(const Rect &r)
{
    // A running animation would overwrite the new geometry on its next step.
    if (animation_)
        animation_->stop();
    setGeometry(toQt(r, Screens::primaryTop()));
}

void NotchPanel::animateFrame(const Rect &to, double seconds, const QEasingCurve &curve, std::function<void()> done)
{
    if (seconds <= 0) {
        setFrame(to);
        if (done)
            done();
        return;
    }
    if (animation_)
        animation_->stop(); // a new animation starts from the current frame
    auto *animation = new QPropertyAnimation(this, "geometry", this);
    animation->setStartValue(geometry());
    animation->setEndValue(toQt(to, Screens::primaryTop()));
    animation->setDuration(int(seconds * 1000));
    animation->setEasingCurve(curve);
    // finished is emitted on reaching the end, not on a stop() midway, so a replaced animation
    // drops its callback.
    if (done)
        connect(animation, &QPropertyAnimation::finished, this, std::move(done));
    // The animation deletes itself when it stops; the QPointer then reads null, so the checks
    // above do not touch a dead object.
    animation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void NotchPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    content_->setGeometry(rect());
    updateMask();
}

void NotchPanel::updateMask()
{
    if (translucent() || !cornerRadius)
        return;
    // Only the two bottom corners are rounded.
    const double r = cornerRadius();
    QPainterPath path;
    const QRectF b = rect();
    path.moveTo(b.topLeft());
    path.lineTo(b.topRight());
    path.lineTo(b.right(), b.bottom() - r);
    // The corner itself is the control point: in a 480 x 200 window with radius 20 the curve runs
    // from (480, 180) to (460, 200), pulled towards (480, 200).
    path.quadTo(b.bottomRight(), QPointF(b.right() - r, b.bottom()));
    path.lineTo(b.left() + r, b.bottom());
    path.quadTo(b.bottomLeft(), QPointF(b.left(), b.bottom() - r));
    path.closeSubpath();
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

} // namespace velmora
