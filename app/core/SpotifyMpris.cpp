// Mapping Spotify's MPRIS values onto the AppleScript reply format.
#include "core/SpotifyMpris.h"

#include <QRegularExpression>
#include <QStringList>

namespace velmora::SpotifyMpris {

namespace {
const QString noTrackPath = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

// A D-Bus object path element: letters, digits and underscores only.
bool isPathElement(const QString &s)
{
    static const QRegularExpression element(QStringLiteral("^[A-Za-z0-9_]+$"));
    return element.match(s).hasMatch();
}

QString microsecondsAsMs(qint64 us)
{
    return QString::number(us > 0 ? us / 1000 : 0);
}
} // namespace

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

SpotifyReply::Fields fieldsFromPlayer(const QString &reportedTrackID, const QVariantMap &metadata,
                                      const QString &playbackStatus, qint64 positionMicroseconds)
{
    SpotifyReply::Fields f;
    f.playerState = playbackStatus.toLower();
    f.trackID = normalisedTrackID(reportedTrackID);
    if (f.trackID.isEmpty())
        return f; // the read script's "no current track" branch

    f.name = metadata.value(QStringLiteral("xesam:title")).toString();
    f.artist = metadata.value(QStringLiteral("xesam:artist")).toStringList().join(QStringLiteral(", "));
    f.album = metadata.value(QStringLiteral("xesam:album")).toString();
    f.durationMs = microsecondsAsMs(metadata.value(QStringLiteral("mpris:length")).toLongLong());
    f.artworkURL = metadata.value(QStringLiteral("mpris:artUrl")).toString();
    f.positionMs = microsecondsAsMs(positionMicroseconds);
    return f;
}

} // namespace velmora::SpotifyMpris
