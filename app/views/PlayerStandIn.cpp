// The stand-in player and pill.
#include "views/PlayerStandIn.h"

#include <QPainter>

namespace velmora {

namespace {
// Paints plain text for a track or a message, and a grey square for the pill. The show calls store
// their data and schedule a repaint; hasTrack_ decides which of the two paintEvent() draws. Times
// are cut to whole seconds, so 125.9 reads "2:05".
QString clock(double seconds)
{
    const int s = int(seconds);
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

// Mouse events pass through to the widget beneath.
PlayerStandIn::PlayerStandIn() { setAttribute(Qt::WA_TransparentForMouseEvents); }

void PlayerStandIn::showTrack(const Track &track)
{
    track_ = track;
    hasTrack_ = true;
    position_ = track.position;
    update();
}

void PlayerStandIn::showMessage(const QString &text)
{
    message_ = text;
    hasTrack_ = false;
    update();
}

void PlayerStandIn::updatePosition(double seconds)
{
    // Repaints only when the shown second changes: 12.2 to 12.8 does not, 12.8 to 13.0 does.
    // update() merely schedules, so the position stored below is the one painted.
    if (int(seconds) != int(position_))
        update();
    position_ = seconds;
}

void PlayerStandIn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(Qt::white);
    const QRect body = rect().adjusted(24, int(topInset) + 10, -24, -10);
    if (!hasTrack_) {
        p.drawText(body, Qt::AlignCenter, message_);
        return;
    }
    const QString lines = track_.name + QLatin1Char('\n') + track_.artist +
                          (track_.album.isEmpty() ? QString() : QStringLiteral(" — ") + track_.album) +
                          QLatin1Char('\n') + clock(position_) + QStringLiteral(" / ") + clock(track_.duration);
    p.drawText(body, Qt::AlignLeft | Qt::AlignVCenter, lines);
}

PillStandIn::PillStandIn() { setAttribute(Qt::WA_TransparentForMouseEvents); }

void PillStandIn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The square scales with the height and is centred in a 32-wide slot, then moved 4 right: at
    // height 30 the side is 18 and x is 7 + 4 = 11.
    const double side = height() * 0.6;
    p.setBrush(QColor(90, 90, 90));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF((32 - side) / 2 + 4, (height() - side) / 2, side, side), 4, 4);
}

} // namespace velmora
