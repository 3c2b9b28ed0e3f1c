// Owns the readers (Spotify, Chrome, Safari, the system's Now Playing and the MPRIS players),
// starts their reads once per poll, merges what they report and chooses the track to show; routes play/pause, next
// and previous to the player that owns a track. Main thread only; never waits for a reader.
#pragma once
#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>

#include "base/Clock.h"
#include "core/TrackMerge.h"
#include "sources/BrowserBridge.h"
#include "sources/MprisPlayers.h"
#include "sources/SpotifyBridge.h"
#include "sources/SystemNowPlaying.h"

namespace velmora {

class MediaSources : public QObject {
public:
    // Readers handed over to the new object, which becomes their parent. Null members get the
    // platform's own reader.
    struct Readers {
        SpotifyBridge *spotify = nullptr;
        BrowserBridge *chrome = nullptr;
        BrowserBridge *safari = nullptr;
        SystemNowPlaying *system = nullptr;
        MprisPlayers *players = nullptr;
    };

    explicit MediaSources(QObject *parent = nullptr);
    MediaSources(Readers readers, Clock &clock, QObject *parent = nullptr);

    // Which readers the user has switched on; the owner of the settings hands them over.
    struct Switches {
        bool youtubeChrome = false;
        bool youtubeSafari = false;
        bool systemNowPlaying = true;
    };
    void setSwitches(const Switches &switches) { switches_ = switches; }

    SpotifyBridge &spotify() { return *spotify_; }
    BrowserBridge &chrome() { return *chrome_; }
    BrowserBridge &safari() { return *safari_; }
    SystemNowPlaying &system() { return *system_; }
    MprisPlayers &players() { return *players_; }

    // Starts due browser scans, starts or stops the system reader, reads Spotify and the MPRIS
    // players and answers once on the main thread, when both have answered; before returning
    // when Spotify is not running and the players are not read (or their reader answers at once).
    void fetch(std::function<void(PlayerState)> completion);

    // Merges the stored answers with Spotify's state and chooses the track to show.
    PlayerState merge(const PlayerState &spotifyState);

    void playPause(const Track &track);
    void next(const Track &track);
    void previous(const Track &track);
    // Seeks and opens a system track through its own player when it has one here, else through
    // the system's Now Playing and the workspace.
    void seekSystem(const Track &track, double seconds);
    void openSystem(const Track &track);

    const QList<Track> &allTracks() const { return memory_.allTracks; }
    const QString &lastPlayer() const { return memory_.lastPlayer; }
    const std::optional<QString> &preferredPlayer() const { return memory_.preferredPlayer; }
    void setPreferredPlayer(std::optional<QString> playerID) { memory_.preferredPlayer = std::move(playerID); }

    // Browsers are scanned at most this often.
    static constexpr double browserScanInterval = 2.5;

private:
    void scanBrowserIfDue(BrowserBridge &browser, bool enabled);
    // One command in each player's own form; the track's source picks which is sent.
    void route(const Track &track, const SpotifyCommand &spotifyCommand, const QString &pageScript,
               const QString &systemCommand, const QString &mprisMethod);

    SpotifyBridge *spotify_;
    BrowserBridge *chrome_;
    BrowserBridge *safari_;
    SystemNowPlaying *system_;
    MprisPlayers *players_;
    Clock &clock_;
    Switches switches_;

    PlayerMemory memory_;
    QHash<MediaSource, BrowserResult> browserResults_;
    QSet<MediaSource> browserBusy_;
    QHash<MediaSource, double> browserLastScan_;
};

} // namespace velmora
