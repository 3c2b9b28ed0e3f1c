// Progress bar input and drawing.
#include "views/ProgressBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "views/AccessibleInterfaces.h"
#include "views/Style.h"

namespace velmora {

// Turns mouse drags and screen reader requests into seeks, and paints the position they lead to.
// Two positions are kept: fraction, the settled one, and dragFraction_, which replaces it on
// screen while dragging_ is set. A press starts the drag, moves update dragFraction_ alone, and
// the release writes fraction and calls onSeek. setFraction may therefore be called during a drag
// without moving the bar under the pointer.
ProgressBar::ProgressBar(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_Hover, false);
}

QAccessibleInterface *ProgressBar::makeAccessible()
{
    const auto range = [this] {
        const double shown = std::clamp(dragging_ ? dragFraction_ : fraction, 0.0, 1.0);
        return ValueAccessible::Range{shown * duration_, 0, duration_, 1};
    };
    return new ValueAccessible(this, QAccessible::Slider, range, [this](double seconds) { seekTo(seconds); });
}

void ProgressBar::setFraction(double f)
{
    // Screen readers hear the position once per whole second, not at every tick.
    const bool newSecond = std::floor(f * duration_) != std::floor(fraction * duration_);
    // Redrawn when the played part reaches another whole device pixel: the position moves it by a
    // fraction of one at each step.
    const double pixel = 1 / devicePixelRatioF();
    const double before = std::floor(playedWidth() / pixel);
    fraction = f;
    if (std::floor(playedWidth() / pixel) != before)
        update();
    if (newSecond)
        accessible::valueChanged(this, f * duration_);
}

void ProgressBar::setDuration(double seconds)
{
    // A NaN, infinite or negative length becomes 0, which makes seekTo do nothing.
    duration_ = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0;
}

void ProgressBar::seekTo(double seconds)
{
    if (duration_ <= 0 || !std::isfinite(seconds))
        return;
    // Past the end counts as the end: 250 of 200 seconds gives 1.0. onSeek then receives this
    // fraction, not seconds.
    setFraction(std::clamp(seconds / duration_, 0.0, 1.0));
    if (onSeek)
        onSeek(fraction);
}

void ProgressBar::setDragging(bool dragging)
{
    if (dragging && !dragging_)
        dragFraction_ = fraction; // held where it is shown
    // Clearing the flag here drops the drag: fraction is shown again and onSeek is not called.
    dragging_ = dragging;
    update();
}

double ProgressBar::fractionAt(double x) const
{
    if (width() <= 0)
        return 0;
    return std::clamp(x / width(), 0.0, 1.0);
}

double ProgressBar::playedWidth() const
{
    const double f = std::clamp(dragging_ ? dragFraction_ : fraction, 0.0, 1.0);
    // At width 300 a fraction of 0.01 gives 3, so the thickness of 4 is used and the rounded ends
    // keep their shape.
    return std::max(thickness(), width() * f);
}

void ProgressBar::enterEvent(QEnterEvent *)
{
    hovering_ = true;
    update();
}

void ProgressBar::leaveEvent(QEvent *)
{
    hovering_ = false;
    update();
}

void ProgressBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return event->ignore();
    dragging_ = true;
    dragFraction_ = fractionAt(event->position().x());
    update();
}

void ProgressBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging_)
        return event->ignore();
    dragFraction_ = fractionAt(event->position().x());
    update();
}

void ProgressBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (!dragging_ || event->button() != Qt::LeftButton)
        return event->ignore();
    // Cleared before onSeek runs, so the callback already sees isDragging() false and the new
    // fraction.
    dragging_ = false;
    fraction = fractionAt(event->position().x());
    if (onSeek)
        onSeek(fraction);
    update();
}

void ProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double b = thickness();
    const QRectF groove(0, (height() - b) / 2, width(), b);
    painter.setBrush(white(0.28));
    painter.drawRoundedRect(groove, b / 2, b / 2);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(groove.x(), groove.y(), playedWidth(), b), b / 2, b / 2);
}

} // namespace velmora
