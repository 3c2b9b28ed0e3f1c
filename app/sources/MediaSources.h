// Owns the readers (Spotify, the browsers' tabs where they can be read, the system's Now Playing
// and the MPRIS players), starts their reads once per poll, merges what they report and chooses
// the track to show; passes on the changes the readers push; routes every command to the player
// that owns a track. Main thread only; never waits for a reader.
#pragma once
#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>

#include "base/Clock.h"
#include "core/TrackMerge.h"
#include "sources/BrowserTabs.h"
#include "sources/MprisPlayers.h"
#include "sources/SpotifySource.h"
#include "sources/SystemNowPlaying.h"

namespace velmora {

class MediaSources : public QObject {
    Q_OBJECT
public:
    // Readers handed over to the new object, which becomes their parent. Null members get the
    // platform's own reader (for a browser's tabs, none where they cannot be read).
    struct Readers {
        SpotifySource *spotify = nullptr;
        BrowserTabs *chrome = nullptr;
        BrowserTabs *safari = nullptr;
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

    SystemNowPlaying &system() { return *system_; }
    MprisPlayers &players() { return *players_; }

    // Starts due browser scans, starts or stops the system reader, reads Spotify and the MPRIS
    // players and answers once on the main thread, when both have answered; before returning
    // when both answer at once.
    void fetch(std::function<void(PlayerState)> completion);

    // Merges the stored answers with Spotify's state and chooses the track to show.
    PlayerState merge(const PlayerState &spotifyState);

    void playPause(const Track &track);
    void next(const Track &track);
    void previous(const Track &track);
    // Seeks the track's player; opens it (Spotify started or brought forward, a browser's tab
    // shown, a system player raised).
    void seek(const Track &track, double seconds);
    void open(const Track &track);
    void openSpotify() { spotify_->open(); }
    // Seeks and opens a system track through its own player when it has one here, else through
    // the system's Now Playing and the workspace.
    void seekSystem(const Track &track, double seconds);
    void openSystem(const Track &track);

    // Scans the browser's tabs now, whatever the poll's schedule; an empty result at once where
    // they cannot be read.
    void scanTabs(MediaSource kind, std::function<void(BrowserResult)> completion);

    const QList<Track> &allTracks() const { return memory_.allTracks; }
    const QString &lastPlayer() const { return memory_.lastPlayer; }
    const std::optional<QString> &preferredPlayer() const { return memory_.preferredPlayer; }
    void setPreferredPlayer(std::optional<QString> playerID) { memory_.preferredPlayer = std::move(playerID); }

    // Browsers are scanned at most this often.
    static constexpr double browserScanInterval = 2.5;

signals:
    // A reader pushed a change (a player signalled one, a Now Playing line was news): a fetch
    // now would show it.
    void changed();

private:
    // The reader of the browser's tabs (chrome or safari); null where they cannot be read.
    BrowserTabs *tabs(MediaSource kind) const;
    void scanBrowserIfDue(MediaSource kind, bool enabled);
    // One command in each player's own form; the track's source picks which is sent.
    void route(const Track &track, const SpotifyCommand &spotifyCommand, const QString &pageScript,
               const QString &systemCommand, const QString &mprisMethod);

    SpotifySource *spotify_;
    BrowserTabs *chrome_;
    BrowserTabs *safari_;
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
