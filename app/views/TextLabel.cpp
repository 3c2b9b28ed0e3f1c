// Label painting: elided single lines and wrapped blocks laid out with QTextLayout.
#include "views/TextLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

#include "views/AccessibleInterfaces.h"

namespace velmora {

// The font is copied from the widget once; painting and measuring use this copy, so later changes
// to the widget's own font do not reach the label.
TextLabel::TextLabel(QWidget *parent)
    : QWidget(parent), font_(QWidget::font())
{
}

void TextLabel::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    update();
    if (accessibleName().isEmpty()) // the text is its name
        accessible::nameChanged(this);
}

QAccessibleInterface *TextLabel::makeAccessible()
{
    // The lambda reads text_ when asked, so the interface needs no update after setText.
    return new TextAccessible(this, [this] { return text_; });
}

void TextLabel::setFont(const QFont &font)
{
    font_ = font;
    update();
}

void TextLabel::setColor(const QColor &color)
{
    color_ = color;
    update();
}

void TextLabel::setAlignment(Qt::Alignment horizontal)
{
    // Vertical flags are dropped; paintEvent settles the vertical position from the line count.
    align_ = horizontal & Qt::AlignHorizontal_Mask;
    update();
}

void TextLabel::setMaxLines(int lines)
{
    lines = std::max(lines, 1);
    if (lines == maxLines_)
        return; // every render sets it again
    maxLines_ = lines;
    update();
}

int TextLabel::fittedWidth() const
{
    if (text_.isEmpty())
        return 4;
    // Rounding up keeps paintEvent from eliding a label of exactly this width: a text of 50.2
    // gives 51 + 4 = 55, and painting has 51 left for it.
    return int(std::ceil(QFontMetricsF(font_).horizontalAdvance(text_))) + 4;
}

static double alignedX(Qt::Alignment align, double width, double lineWidth)
{
    if (align & Qt::AlignHCenter)
        return (width - lineWidth) / 2;
    if (align & Qt::AlignRight)
        return width - lineWidth;
    return 0;
}

void TextLabel::paintEvent(QPaintEvent *)
{
    if (text_.isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(font_);
    painter.setPen(color_);
    const QFontMetricsF fm(font_);
    const double width = std::max(0, this->width() - 4); // the label's 2-pt inset on each side
    if (maxLines_ == 1) {
        const QString line = fm.elidedText(text_, Qt::ElideRight, width);
        const double x = 2 + alignedX(align_, width, fm.horizontalAdvance(line));
        // drawText wants the baseline: with a height of 20, a font height of 16 and an ascent of
        // 12, y is 2 + 12 = 14.
        const double y = (height() - fm.height()) / 2 + fm.ascent();
        painter.drawText(QPointF(x, y), line);
        return;
    }
    QString laid = text_;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator); // a forced break, not a glyph
    QTextLayout layout(laid, font_);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<std::pair<int, int>> lines; // start, length
    bool more = false;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // One line past the limit is created just to learn whether text is left over; it is not
        // stored.
        if (lines.size() == maxLines_) {
            more = true;
            break;
        }
        lines.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    double y = fm.ascent();
    for (int i = 0; i < lines.size(); ++i) {
        // When text is left over, the last line takes the whole remainder (-1), so that elidedText
        // has something to cut and adds the ellipsis. Trimming removes the space or separator at
        // the break, which would shift centred and right-aligned lines.
        QString text = laid.mid(lines[i].first, (more && i == lines.size() - 1) ? -1 : lines[i].second).trimmed();
        text = fm.elidedText(text, Qt::ElideRight, width);
        painter.drawText(QPointF(2 + alignedX(align_, width, fm.horizontalAdvance(text)), y), text);
        y += fm.lineSpacing();
    }
}

} // namespace velmora
