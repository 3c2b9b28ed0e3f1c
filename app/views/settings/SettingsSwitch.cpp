// Painting the switch: grey track when off, accent blue when on, white knob with a soft edge.
// The knob slides in 0.15 s when the user flips it; a refresh sets it without animating.
#include "views/settings/SettingsSwitch.h"

#include <QPainter>
#include <QPropertyAnimation>

namespace velmora {

SettingsSwitch::SettingsSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        // Only a flip by the user animates; a refresh's setChecked jumps there.
        if (!isDown() && !underMouse()) {
            setKnob(on ? 1 : 0);
            return;
        }
        auto *slide = new QPropertyAnimation(this, "knob", this);
        slide->setDuration(150);
        slide->setEndValue(on ? 1.0 : 0.0);
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void SettingsSwitch::setKnob(double position)
{
    knob_ = position;
    update();
}

void SettingsSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double r = track.height() / 2;
    const QColor off = QColor::fromRgbF(1, 1, 1, 0.16f);
    const QColor on = QColor::fromRgbF(0.04f, 0.52f, 1.0f); // the system accent blue
    QColor fill;
    fill.setRgbF(float(off.redF() + (on.redF() - off.redF()) * knob_), float(off.greenF() + (on.greenF() - off.greenF()) * knob_),
                 float(off.blueF() + (on.blueF() - off.blueF()) * knob_), float(off.alphaF() + (on.alphaF() - off.alphaF()) * knob_));
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.5f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, r, r);

    const double d = track.height() - 4;
    const double x = track.left() + 2 + (track.width() - 4 - d) * knob_;
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QRectF(x, track.top() + 2.5, d, d));
    p.setBrush(isEnabled() ? QColor(Qt::white) : QColor(200, 200, 200));
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor::fromRgbF(0.45f, 0.68f, 1.0f, 0.8f), 1.5));
        p.drawRoundedRect(track, r, r);
    }
}

} // namespace velmora
