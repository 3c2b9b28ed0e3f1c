// The player view's layout table as a pure function: every frame in bottom-left coordinates of
// the player view (the body shares them). PlayerView places its children from it.
#pragma once
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace velmora {

struct PlayerLayoutInput {
    double width = 480;
    double height = 112;
    double topInset = 0;
    double notchWidth = 180;
    QString rightSide = QStringLiteral("stats");
    bool hasTrack = false;
    QSizeF openButtonSize;    // the open button's fitted size
    double rightWidth = 118;
};

struct PlayerLayout {
    double bodyHeight = 0;    // h: the height below the top band
    double rightEdge = 0;     // R: the right column's left edge
    double textWidth = 0;     // T: width of the text column
    QRectF artwork, gear, pill, like, body, strip, stackScroll;
    QRectF cpu, ram, disk, apps;
    QRectF title, subtitle, elapsed, remaining, bar, play, prev, next, open;
};

PlayerLayout playerLayout(const PlayerLayoutInput &in);

} // namespace velmora
