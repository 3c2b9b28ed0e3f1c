// What one read of the MPRIS players gave, and the system tracks made from it: one track per
// application, in the players' order. Pure: the bus is read in platform/linux/QtMprisService.
#pragma once
#include <QList>
#include <QString>

#include "core/Media.h"

namespace velmora {

// One player's answer in one read. Texts are as the player sent them.
struct MprisReading {
    QString busName;  // where its commands go
    QString appID;    // the application identifier (core/PlayerIdentity)
    QString title;
    QString artist;   // the artists joined with ", "
    QString album;
    QString artUrl;   // mpris:artUrl
    QString url;      // xesam:url: the page a browser's player plays, the file of a local one
    QString trackID;  // mpris:trackid, an object path or (old Spotify clients) a text
    double duration = 0; // seconds; 0 when unknown
    double position = 0; // seconds, when read
    bool playing = false;
    bool canRaise = false;

    bool operator==(const MprisReading &) const = default;
};

// The players that count, one per application: those with a title; of several players of one
// application, the first that plays, else the first. Order as given.
QList<MprisReading> onePerApplication(const QList<MprisReading> &readings);

// The system track of a reading, its position carried `sinceRead` seconds forward while it plays
// (never past a known duration). Texts are capped; only http, https and file artwork addresses
// are kept, and only an http or https page address becomes the track's `url`.
Track mprisTrack(const MprisReading &reading, double sinceRead);

} // namespace velmora
