// A plain stand-in for the player view until the real one exists: title, artist and album,
// the position, or a message. Shows what it is given; decides nothing.
#pragma once
#include <QString>
#include <QWidget>

#include "core/Media.h"

namespace velmora {

class PlayerStandIn : public QWidget {
    Q_OBJECT
public:
    PlayerStandIn();

    void showTrack(const Track &track);
    void showMessage(const QString &text);
    void updatePosition(double seconds);

    double shownPosition() const { return position_; }
    double topInset = 0; // the menu-bar strip above the content

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Track track_;
    QString message_;
    bool hasTrack_ = false;
    double position_ = 0;
};

// A plain stand-in for the pill: a thumbnail spot left of the notch.
class PillStandIn : public QWidget {
    Q_OBJECT
public:
    PillStandIn();
    double notchWidth = 200;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace velmora
