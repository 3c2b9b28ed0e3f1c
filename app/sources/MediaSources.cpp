// The poll's fetch, the merge's inputs and the command routing by source.
#include "sources/MediaSources.h"

#include "base/Weak.h"
#include "core/BrowserScripts.h"

namespace velmora {

namespace {
// The given reader, else the one `make` gives (none for tabs that cannot be read); owned by `parent`.
template <class T, class Make>
T *own(T *given, QObject *parent, Make make)
{
    // `make` runs only when no reader was handed over, so passing a replacement means the
    // platform's own reader is not even created.
    T *reader = given ? given : make();
    // A null reader stays null and has no parent to set; the browser fields can end up this way,
    // so their users check them first.
    if (reader)
        reader->setParent(parent);
    return reader;
}
} // namespace

// Empty Readers leave all five members null, so each reader comes from its `make` function and
// time from the system clock.
MediaSources::MediaSources(QObject *parent)
    : MediaSources(Readers{}, Clock::system(), parent)
{
}

// The QObject base is built before the fields, so `this` can already serve as the parent while
// they are initialised. The clock is held by reference and must outlive this object.
MediaSources::MediaSources(Readers readers, Clock &clock, QObject *parent)
    : QObject(parent),
      spotify_(own(readers.spotify, this, systemSpotifySource)),
      chrome_(own(readers.chrome, this, [] { return systemBrowserTabs(MediaSource::chrome); })),
      safari_(own(readers.safari, this, [] { return systemBrowserTabs(MediaSource::safari); })),
      system_(own(readers.system, this, [] { return new SystemNowPlaying; })),
      players_(own(readers.players, this, [] { return new MprisPlayers; })),
      clock_(clock)
{
    // These two readers push changes and are forwarded signal to signal. Spotify and the browser
    // tabs are not connected here, but a change of Spotify's on the MPRIS bus still arrives
    // through `players_`.
    connect(system_, &SystemNowPlaying::changed, this, &MediaSources::changed);
    connect(players_, &MprisPlayers::changed, this, &MediaSources::changed);
}

void MediaSources::fetch(std::function<void(PlayerState)> completion)
{
    // The merge does not wait for these scans. An answer that arrives before the merge is used in
    // this poll; a later one stays in `browserResults_` for the next.
    scanBrowserIfDue(MediaSource::chrome, switches_.youtubeChrome);
    scanBrowserIfDue(MediaSource::safari, switches_.youtubeSafari);

    // Read once, so that the number of answers expected below matches the number of reads started.
    const bool systemOn = switches_.systemNowPlaying;
    if (systemOn) {
        // Called at each poll, which also brings back a stream that has ended, within the reader's
        // own restart delay.
        system_->ensureRunning();
    } else {
        // Both calls repeat at each poll while the switch is off. Clearing the players also makes
        // a read still under way count as outdated, so it cannot refill the list.
        system_->stop();
        players_->clear();
    }

    // The merge waits for Spotify's state and, while system reading is on, the players' read.
    struct Join {
        int pending = 1;
        PlayerState spotify = PlayerState::notRunning();
        std::function<void(PlayerState)> completion;
    };
    // Shared by both callbacks, because either may finish last and they may run after this method
    // has returned.
    auto join = std::make_shared<Join>();
    // The full count is set before any read starts. With system reading on it goes 2, 1, 0, so a
    // players' read that answers at once cannot trigger the merge before Spotify has answered.
    // With it off, Spotify's answer alone takes 1 to 0.
    join->pending = systemOn ? 2 : 1;
    join->completion = std::move(completion);
    const std::function<void()> arrived = weakly(this, [this, join] {
        if (--join->pending == 0)
            join->completion(merge(join->spotify));
    });
    if (systemOn)
        players_->read(arrived);
    // The state is stored before `arrived` runs, since that call may be the last one and merge
    // straight away.
    spotify_->fetch([join, arrived](PlayerState state) {
        join->spotify = std::move(state);
        arrived();
    });
}

BrowserTabs *MediaSources::tabs(MediaSource kind) const
{
    // Spotify and the system source have no tabs, so they give the same null as a browser that
    // cannot be read; callers need a single check for both.
    switch (kind) {
    case MediaSource::chrome: return chrome_;
    case MediaSource::safari: return safari_;
    case MediaSource::spotify:
    case MediaSource::system: break;
    }
    return nullptr;
}

void MediaSources::scanTabs(MediaSource kind, std::function<void(BrowserResult)> completion)
{
    // The answer goes to the caller alone: it is not stored for the merge and does not move the
    // poll's schedule or its busy mark.
    if (BrowserTabs *browser = tabs(kind))
        browser->fetch(std::move(completion));
    else
        completion(BrowserResult{});
}

void MediaSources::scanBrowserIfDue(MediaSource kind, bool enabled)
{
    BrowserTabs *browser = tabs(kind);
    // Dropping the stored result keeps the tabs of a browser that was switched off from staying in
    // later merges.
    if (!enabled || !browser) {
        browserResults_.remove(kind);
        return;
    }
    // A scan slower than the interval is left to finish, so scans of one browser do not pile up.
    if (browserBusy_.contains(kind))
        return;
    const auto last = browserLastScan_.constFind(kind);
    // A browser without a recorded scan is due at once. After a scan at 10.0, a poll at 12.0 is
    // skipped (2.0 < 2.5) and one at 12.5 scans again.
    if (last != browserLastScan_.cend() && clock_.now() - last.value() < browserScanInterval)
        return;

    // Both marks are set before the fetch because it may answer inside the call. Marking the
    // browser busy afterwards would undo the callback's removal and block all its later scans. The
    // interval runs from start to start.
    browserLastScan_.insert(kind, clock_.now());
    browserBusy_.insert(kind);
    // A browser that is not running answers at once with an empty result.
    browser->fetch(weakly(this, [this, kind](BrowserResult result) {
        browserResults_.insert(kind, std::move(result));
        browserBusy_.remove(kind);
    }));
}

PlayerState MediaSources::merge(const PlayerState &spotifyState)
{
    const bool systemOn = switches_.systemNowPlaying;
    MergeInput input;
    input.spotify = spotifyState;
    // A browser without a stored answer leaves its input at the default, which keeps "not scanned"
    // apart from "scanned and empty".
    if (browserResults_.contains(MediaSource::chrome))
        input.chrome = browserResults_.value(MediaSource::chrome);
    if (browserResults_.contains(MediaSource::safari))
        input.safari = browserResults_.value(MediaSource::safari);
    if (systemOn) {
        input.playerTracks = players_->tracks();
        input.systemTrack = system_->track();
    }
    // The null check comes first, as there may be no reader. A browser counts as watched only
    // while it runs and its switch is on, whatever result is still stored.
    input.chromeWatched = chrome_ && chrome_->isRunning() && switches_.youtubeChrome;
    input.safariWatched = safari_ && safari_->isRunning() && switches_.youtubeSafari;
    // `memory_` lasts from one merge to the next; the preferred player set from outside reaches
    // the choice through it.
    return mergeTracks(memory_, input);
}

void MediaSources::playPause(const Track &track)
{
    // The same command in four forms; `route` sends one of them, except that a system track may
    // try the MPRIS form before the system's.
    route(track, SpotifyCommand::playPause(), BrowserScripts::playPauseJS(), QStringLiteral("toggle"),
          QStringLiteral("PlayPause"));
}

void MediaSources::next(const Track &track)
{
    route(track, SpotifyCommand::next(), BrowserScripts::nextJS(), QStringLiteral("next"), QStringLiteral("Next"));
}

void MediaSources::previous(const Track &track)
{
    route(track, SpotifyCommand::previous(), BrowserScripts::previousJS(), QStringLiteral("previous"),
          QStringLiteral("Previous"));
}

void MediaSources::route(const Track &track, const SpotifyCommand &spotifyCommand, const QString &pageScript,
                         const QString &systemCommand, const QString &mprisMethod)
{
    switch (track.source) {
    case MediaSource::spotify: spotify_->run(spotifyCommand); break;
    case MediaSource::chrome:
    case MediaSource::safari:
        // Without a reader for that browser the command is dropped.
        if (BrowserTabs *browser = tabs(track.source))
            browser->control(track.id, pageScript);
        break;
    case MediaSource::system:
        // A player listed on its own gets the command itself; the Now Playing line's track
        // goes through the system's player.
        if (!players_->command(track, mprisMethod))
            system_->send(systemCommand);
        break;
    }
}

void MediaSources::seek(const Track &track, double seconds)
{
    switch (track.source) {
    case MediaSource::spotify: spotify_->seek(seconds); break;
    case MediaSource::chrome:
    case MediaSource::safari:
        if (BrowserTabs *browser = tabs(track.source))
            browser->seek(track.id, seconds);
        break;
    case MediaSource::system: seekSystem(track, seconds); break;
    }
}

void MediaSources::open(const Track &track)
{
    switch (track.source) {
    case MediaSource::spotify: spotify_->open(); break; // starts it or brings it forward
    case MediaSource::chrome:
    case MediaSource::safari:
        if (BrowserTabs *browser = tabs(track.source))
            browser->showTab(track.id);
        break;
    case MediaSource::system: openSystem(track); break; // raises its own player
    }
}

void MediaSources::seekSystem(const Track &track, double seconds)
{
    // Expects a system track: `players_` refuses tracks of other sources, and the refusal would
    // send the seek to the system's player.
    if (!players_->seek(track, seconds))
        system_->send(QStringLiteral("seek"), seconds);
}

void MediaSources::openSystem(const Track &track)
{
    // False covers both an application with no listed player and a player that cannot be raised;
    // either way the application is activated by its identifier.
    if (!players_->raise(track))
        SystemNowPlaying::activate(track.appID); // its desktop entry
}

} // namespace velmora
