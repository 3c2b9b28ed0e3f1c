// Raw values, player identities and state equality of the media model.
#include "core/Media.h"

namespace velmora {

// Gives media values their text identities and compares poll results. rawValue is the base: the
// reverse look-up, playerID and key are built on its strings, so changing one changes the
// identities made from it.
QString rawValue(MediaSource source)
{
    switch (source) {
    case MediaSource::spotify: return QStringLiteral("spotify");
    case MediaSource::chrome: return QStringLiteral("chrome");
    case MediaSource::safari: return QStringLiteral("safari");
    case MediaSource::system: return QStringLiteral("system");
    }
    return {};
}

std::optional<MediaSource> mediaSourceFromRaw(const QString &raw)
{
    // Searching with rawValue keeps both directions in step; a new source must also be added to
    // this list to be found.
    for (MediaSource s : {MediaSource::spotify, MediaSource::chrome, MediaSource::safari, MediaSource::system})
        if (raw == rawValue(s))
            return s;
    return std::nullopt;
}

QString Track::playerID() const
{
    // Browser items are told apart by their id, system ones by application, while Spotify is a
    // single player whatever it plays.
    switch (source) {
    case MediaSource::spotify: return QStringLiteral("spotify");
    case MediaSource::chrome:
    case MediaSource::safari: return rawValue(source) + QLatin1Char(':') + id;
    case MediaSource::system: return QStringLiteral("system:") + appID;
    }
    return {};
}

QString Track::key() const
{
    return rawValue(source) + QLatin1Char(':') + id;
}

bool PlayerState::operator==(const PlayerState &other) const
{
    if (kind_ != other.kind_)
        return false;
    // Compares just the payload that the kind uses. Tracks compare in full, position included, so
    // two readings of one song at different seconds are unequal.
    switch (kind_) {
    case Kind::notAllowed:
    case Kind::needsBrowserJS: return source_ == other.source_;
    case Kind::track: return track_ == other.track_;
    case Kind::notRunning:
    case Kind::nothingPlaying: return true;
    }
    return false;
}

std::optional<QString> spotifySongID(const Track &track)
{
    static const QString prefix = QStringLiteral("spotify:track:");
    if (track.source != MediaSource::spotify || !track.id.startsWith(prefix))
        return std::nullopt;
    return track.id.mid(prefix.size());
}

} // namespace velmora
