// Reading Spotify's eight-field reply.
#include "core/SpotifyReply.h"

#include <cmath>

#include "core/OutsideText.h"

namespace velmora::SpotifyReply {

namespace {
// Milliseconds as seconds; text that is not wholly a decimal number (blanks included) reads as 0.
double secondsFromMs(const QString &text)
{
    bool ok = false;
    const double ms = text.toDouble(&ok);
    if (!ok || !std::isfinite(ms) || text.trimmed().size() != text.size())
        return 0;
    // Fractions of a second are kept: "1500" gives 1.5.
    return ms / 1000;
}
} // namespace

PlayerState parse(const QString &reply)
{
    const QStringList parts = reply.split(separator);
    // This must come before the indexing below, which reaches parts[7]. The read script's error
    // reply has all eight fields but an empty id, so the second test catches it.
    if (parts.size() < 8 || parts[0].isEmpty())
        return PlayerState::nothingPlaying();

    Track t;
    t.source = MediaSource::spotify;
    t.id = capOutsideText(parts[0]);
    t.name = capOutsideText(parts[1]);
    t.artist = capOutsideText(parts[2]);
    t.album = capOutsideText(parts[3]);
    const QUrl art(parts[5], QUrl::StrictMode);
    if (!parts[5].isEmpty() && isWithinOutsideTextLimit(parts[5]) && art.isValid())
        t.artworkURLs = {art};
    t.duration = secondsFromMs(parts[4]);
    t.position = secondsFromMs(parts[7]);
    t.isPlaying = parts[6] == QLatin1String("playing");
    return PlayerState::playing(std::move(t));
}

} // namespace velmora::SpotifyReply
