// Push button painting and sizing.
#include "views/PushButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "views/Style.h"

namespace velmora {

// Paints a rounded button with a centred title and passes Qt's clicked signal on to onClick, which
// is tested at each click and so may be set later or left empty. fittedSize measures with the font
// set here, the same one paintEvent draws with.
PushButton::PushButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFont(uiFont(13, QFont::Medium));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onClick)
            onClick();
    });
}

QSize PushButton::fittedSize() const
{
    const double text = QFontMetricsF(font()).horizontalAdvance(this->text());
    // Rounded up so the title is not cut, plus 16 on each side: a 70.2 wide title gives 103.
    return QSize(int(std::ceil(text)) + 32, 28);
}

void PushButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(isDown() ? 0.32 : 0.22));
    painter.drawRoundedRect(box, 7, 7);
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace velmora
