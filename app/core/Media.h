// The media model: which kind of player an item comes from (MediaSource), one playable item
// (Track) and the answer of one poll (PlayerState). Plain values, copied freely between threads.
#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace velmora {

enum class MediaSource { spotify, chrome, safari, system };

// "spotify", "chrome", "safari" or "system".
QString rawValue(MediaSource source);
// Exactly those four strings (case-sensitive); anything else gives no value.
std::optional<MediaSource> mediaSourceFromRaw(const QString &raw);

inline size_t qHash(MediaSource source, size_t seed = 0) { return qHash(rawValue(source), seed); }

struct Track {
    MediaSource source = MediaSource::system;
    QString id;          // the player's own identifier of the item
    QString name;        // title
    QString artist;
    QString album;       // empty when unknown
    QList<QUrl> artworkURLs; // candidate artwork, in the order they are tried
    double duration = 0; // seconds; 0 when unknown
    double position = 0; // seconds, at the time of reading
    bool isPlaying = false;
    QString appID;       // system tracks: the playing application's identifier
    qint64 artHash = 0;  // system tracks: key of the Now Playing artwork; 0 when none
    QString url;         // browser tracks: the tab's address

    // The player that owns the track: "spotify", "chrome:<id>", "safari:<id>" or "system:<appID>".
    QString playerID() const;
    // Names the track's artwork, its liked state and its tab look-up: "<source>:<id>".
    QString key() const;

    bool operator==(const Track &other) const = default;
};

class PlayerState {
public:
    enum class Kind { notAllowed, needsBrowserJS, track, notRunning, nothingPlaying };

    static PlayerState notAllowed(MediaSource source) { return PlayerState(Kind::notAllowed, source, {}); }
    static PlayerState needsBrowserJS(MediaSource source) { return PlayerState(Kind::needsBrowserJS, source, {}); }
    static PlayerState playing(Track track) { return PlayerState(Kind::track, MediaSource::system, std::move(track)); }
    static PlayerState notRunning() { return PlayerState(Kind::notRunning, MediaSource::system, {}); }
    static PlayerState nothingPlaying() { return PlayerState(Kind::nothingPlaying, MediaSource::system, {}); }

    Kind kind() const { return kind_; }
    bool isTrack() const { return kind_ == Kind::track; }
    // The payload of notAllowed and needsBrowserJS.
    MediaSource source() const { return source_; }
    // The payload of track; only meaningful when isTrack().
    const Track &track() const { return track_; }
    Track &track() { return track_; }

    bool operator==(const PlayerState &other) const;

private:
    PlayerState(Kind kind, MediaSource source, Track track)
        : kind_(kind), source_(source), track_(std::move(track)) {}

    Kind kind_;
    MediaSource source_;
    Track track_;
};

// The Spotify track id of a Spotify-app song ("spotify:track:<id>"), the one Liked Songs can
// hold; none for anything else (episodes, ads, browser tabs, system players).
std::optional<QString> spotifySongID(const Track &track);

} // namespace velmora
