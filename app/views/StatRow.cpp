// Statistics row layout and painting.
#include "views/StatRow.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "views/AccessibleInterfaces.h"
#include "views/Style.h"
#include "views/Unflipped.h"

namespace velmora {

namespace {
// Lays out and paints one row of name, detail, value and bar, and exposes the bar's percentage to
// screen readers. The setters store what they are given and request a repaint; frames() then works
// out the boxes afresh from the current texts and width, and paintEvent converts them from a
// bottom-left origin. These fonts serve both measuring and drawing, so a change here moves the
// layout with the text.
QFont nameFont() { return uiFont(12, QFont::Bold); }
QFont detailFont() { return uiFont(9, QFont::Medium); }
QFont valueFont() { return uiFont(12, QFont::Bold); } // the UI font's digits are all one width

// A system label's fitted width: the text plus its 2-pt inset on each side.
double fitted(const QString &text, const QFont &font)
{
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text)) + 4;
}
} // namespace

// The bar's share in whole percent.
static double percentOf(double fraction)
{
    // NaN and infinity count as 0, and 0.426 becomes 43.
    return std::isfinite(fraction) ? std::round(std::clamp(fraction, 0.0, 1.0) * 100) : 0;
}

StatRow::StatRow(const QString &title, const QColor &color, QWidget *parent, const QString &spokenName)
    : QWidget(parent), name_(title), color_(color)
{
    setAccessibleName(spokenName.isEmpty() ? title : spokenName);
}

QAccessibleInterface *StatRow::makeAccessible()
{
    // The lambdas read the row's members when called, so the interface reports current values
    // without being rebuilt.
    const auto range = [this] { return ValueAccessible::Range{percentOf(fraction), 0, 100, 1}; };
    return new ValueAccessible(this, QAccessible::ProgressBar, range, {}, [this] { return value_; });
}

// Each setter repaints only what changes: the right column gets a sample every two seconds, and
// most samples change one row at most.
void StatRow::setDetail(const QString &detail)
{
    if (detail == detail_)
        return;
    detail_ = detail;
    if (accessibleDescription() != detail) // each change is announced
        setAccessibleDescription(detail);
    update();
}

void StatRow::setValue(const QString &value)
{
    if (value == value_)
        return;
    value_ = value;
    update();
}

void StatRow::setFraction(double f)
{
    const bool changed = percentOf(f) != percentOf(fraction);
    const double drawn = fillWidth();
    fraction = f;
    if (fillWidth() != drawn) // below its least width the fill stays as it is drawn
        update();
    if (changed)
        accessible::valueChanged(this, percentOf(f));
}

double StatRow::fillWidth() const
{
    const double share = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    return std::max(width() * share, 4.0);
}

StatRow::Frames StatRow::frames() const
{
    const double W = width();
    Frames f;
    const double vw = std::max(fitted(value_, valueFont()), 30.0);
    f.value = {W - vw, 9, vw, 15};
    f.name = {0, 9, fitted(name_, nameFont()), 15};
    const double nameMaxX = f.name.right();
    f.detail = {nameMaxX + 3, 10, std::max(W - vw - nameMaxX - 6, 0.0), 13};
    f.groove = {0, 0, W, 4};
    f.fill = {0, 0, fillWidth(), 4};
    return f;
}

static void drawText(QPainter &painter, const QRectF &box, const QString &text, const QFont &font,
                     const QColor &color, bool alignRight)
{
    const QFontMetricsF fm(font);
    // Takes off the 2 on each side that fitted() added; both must change together or fitting text
    // would be elided.
    const double inner = std::max(box.width() - 4, 0.0);
    const QString shown = fm.elidedText(text, Qt::ElideRight, inner);
    const double w = fm.horizontalAdvance(shown);
    const double x = box.x() + 2 + (alignRight ? inner - w : 0);
    painter.setFont(font);
    painter.setPen(color);
    // Drawing at a point places the baseline there, so the ascent is added to the top of the
    // centred line.
    painter.drawText(QPointF(x, box.y() + (box.height() - fm.height()) / 2 + fm.ascent()), shown);
}

void StatRow::paintEvent(QPaintEvent *)
{
    const double H = height();
    const Frames f = frames();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawText(painter, unflip(f.name, H), name_, nameFont(), Qt::white, false);
    drawText(painter, unflip(f.detail, H), detail_, detailFont(), white(0.55), false);
    drawText(painter, unflip(f.value, H), value_, valueFont(), white(0.85), true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(0.18));
    painter.drawRoundedRect(unflip(f.groove, H), 2, 2);
    painter.setBrush(color_);
    painter.drawRoundedRect(unflip(f.fill, H), 2, 2);
}

} // namespace velmora
