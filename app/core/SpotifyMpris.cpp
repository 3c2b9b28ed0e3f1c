// Spotify's player among the MPRIS players: its bus name, track ids and state.
#include "core/SpotifyMpris.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <algorithm>

#include "core/OutsideText.h"
#include "core/PlayerIdentity.h"

namespace velmora::SpotifyMpris {

namespace {
// Picks Spotify's reading out of the MPRIS players and turns it into a PlayerState, and converts
// track ids between the "spotify:" form and object paths. The reading spotifyPlayer chooses is
// what stateOf expects, and stateOf relies on normalisedTrackID to tell whether there is a track
// at all. objectPathFor goes the other way, from a reported id to a path. The path held here
// stands for "no track" in both conversions.
const QString noTrackPath = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

// A D-Bus object path element: letters, digits and underscores only.
bool isPathElement(const QString &s)
{
    static const QRegularExpression element(QStringLiteral("^[A-Za-z0-9_]+$"));
    return element.match(s).hasMatch();
}
} // namespace

bool isSpotifyPlayer(const QString &busName)
{
    return desktopEntryFromBusName(busName) == QLatin1String("spotify");
}

QString normalisedTrackID(const QString &reported)
{
    if (reported == noTrackPath)
        return {};
    static const QRegularExpression spotifyPath(QStringLiteral("^/com/spotify/([A-Za-z0-9_]+)/([A-Za-z0-9_]+)$"));
    const QRegularExpressionMatch m = spotifyPath.match(reported);
    if (m.hasMatch())
        return QStringLiteral("spotify:%1:%2").arg(m.captured(1), m.captured(2));
    return reported;
}

std::optional<QString> objectPathFor(const QString &reported)
{
    if (reported.isEmpty() || reported == noTrackPath)
        return std::nullopt;
    if (reported.startsWith(QLatin1Char('/'))) {
        // The leading slash is dropped first because it would give an empty first element. Any
        // other empty element fails the check, so "/", "//a" and "/a/" give none.
        const QStringList elements = reported.mid(1).split(QLatin1Char('/'));
        for (const QString &e : elements)
            if (!isPathElement(e))
                return std::nullopt;
        return reported;
    }
    const QStringList parts = reported.split(QLatin1Char(':'));
    if (parts.size() == 3 && parts[0] == QLatin1String("spotify") && isPathElement(parts[1]) && isPathElement(parts[2]))
        return QStringLiteral("/com/spotify/%1/%2").arg(parts[1], parts[2]);
    return std::nullopt;
}

std::optional<MprisReading> spotifyPlayer(const QList<MprisReading> &readings)
{
    std::optional<MprisReading> chosen;
    // A later instance replaces the choice only when it plays and the chosen one does not: paused,
    // playing, playing gives the second.
    for (const MprisReading &r : readings)
        if (isSpotifyPlayer(r.busName) && (!chosen || (r.playing && !chosen->playing)))
            chosen = r;
    return chosen;
}

PlayerState stateOf(const std::optional<MprisReading> &player)
{
    if (!player)
        return PlayerState::notRunning();
    const QString id = normalisedTrackID(player->trackID);
    if (id.isEmpty())
        return PlayerState::nothingPlaying();

    Track t;
    t.source = MediaSource::spotify;
    t.id = capOutsideText(id);
    t.name = capOutsideText(player->title);
    t.artist = capOutsideText(player->artist);
    t.album = capOutsideText(player->album);
    const QUrl art(player->artUrl, QUrl::StrictMode);
    // An address over the limit is dropped, not cut like the texts above, since a shortened
    // address would name something else.
    if (!player->artUrl.isEmpty() && isWithinOutsideTextLimit(player->artUrl) && art.isValid())
        t.artworkURLs = {art};
    // With 0.0 as the first argument, a NaN gives 0 as well as a negative number.
    t.duration = std::max(0.0, player->duration);
    t.position = std::max(0.0, player->position);
    t.isPlaying = player->playing;
    return PlayerState::playing(std::move(t));
}

} // namespace velmora::SpotifyMpris
