// Choosing one player per application and turning its reading into a track.
#include "core/MprisTracks.h"

#include <QSet>
#include <QUrl>
#include <algorithm>

#include "core/OutsideText.h"
#include "core/SiteAddress.h"

namespace velmora {

// Filters one read of the players down to one per application, then turns a reading into a Track.
// Both steps cap the title the same way, so a reading that passes the filter does not become a
// nameless track.
QList<MprisReading> onePerApplication(const QList<MprisReading> &readings)
{
    QList<MprisReading> chosen;
    for (const MprisReading &r : readings) {
        if (capOutsideText(r.title).isEmpty() || r.appID.isEmpty())
            continue;
        // Paused A, paused B, then a playing second A gives the second A followed by B. A later
        // playing one does not replace one that already plays.
        const auto same = std::find_if(chosen.begin(), chosen.end(), [&](const MprisReading &c) { return c.appID == r.appID; });
        if (same == chosen.end())
            chosen << r;
        else if (r.playing && !same->playing)
            *same = r; // keeps the first one's place in the order
    }
    return chosen;
}

Track mprisTrack(const MprisReading &reading, double sinceRead)
{
    Track t;
    t.source = MediaSource::system;
    t.appID = capOutsideText(reading.appID);
    t.name = capOutsideText(reading.title);
    t.artist = capOutsideText(reading.artist);
    t.album = capOutsideText(reading.album);
    // The id is made of the capped texts, so it changes with the title or artist and not with the
    // player's own trackID.
    t.id = t.appID + QLatin1Char('|') + t.name + QLatin1Char('|') + t.artist;
    const QUrl art(capOutsideText(reading.artUrl), QUrl::StrictMode);
    static const QSet<QString> schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file")};
    if (art.isValid() && schemes.contains(art.scheme()))
        t.artworkURLs = {art};
    t.url = pageAddress(reading.url);
    t.duration = std::max(0.0, reading.duration);
    // Negative times count as 0. Position 198 read 5 seconds ago while playing gives 203, cut to
    // 200 when the duration is 200; a duration of 0 means unknown and sets no limit.
    double position = std::max(0.0, reading.position) + (reading.playing ? std::max(0.0, sinceRead) : 0.0);
    if (t.duration > 0 && position > t.duration)
        position = t.duration;
    t.position = position;
    t.isPlaying = reading.playing;
    return t;
}

} // namespace velmora
