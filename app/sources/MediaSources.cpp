// The poll's fetch, the merge's inputs and the command routing by source.
#include "sources/MediaSources.h"

#include "base/Weak.h"
#include "core/BrowserScripts.h"

namespace velmora {

namespace {
template <class T, class... Args>
T *ownOrMake(T *given, QObject *parent, Args &&...args)
{
    T *reader = given ? given : new T(std::forward<Args>(args)...);
    reader->setParent(parent);
    return reader;
}
} // namespace

MediaSources::MediaSources(QObject *parent)
    : MediaSources(Readers{}, Clock::system(), parent)
{
}

MediaSources::MediaSources(Readers readers, Clock &clock, QObject *parent)
    : QObject(parent),
      spotify_(ownOrMake(readers.spotify, this)),
      chrome_(ownOrMake(readers.chrome, this, MediaSource::chrome)),
      safari_(ownOrMake(readers.safari, this, MediaSource::safari)),
      system_(ownOrMake(readers.system, this)),
      players_(ownOrMake(readers.players, this)),
      clock_(clock)
{
}

void MediaSources::fetch(std::function<void(PlayerState)> completion)
{
    scanBrowserIfDue(*chrome_, switches_.youtubeChrome);
    scanBrowserIfDue(*safari_, switches_.youtubeSafari);

    const bool systemOn = switches_.systemNowPlaying;
    if (systemOn) {
        system_->ensureRunning();
    } else {
        system_->stop();
        players_->clear();
    }

    // The merge waits for Spotify's state and, while system reading is on, the players' read.
    struct Join {
        int pending = 1;
        PlayerState spotify = PlayerState::notRunning();
        std::function<void(PlayerState)> completion;
    };
    auto join = std::make_shared<Join>();
    join->pending = systemOn ? 2 : 1;
    join->completion = std::move(completion);
    const std::function<void()> arrived = weakly(this, [this, join] {
        if (--join->pending == 0)
            join->completion(merge(join->spotify));
    });
    if (systemOn)
        players_->read(arrived);
    if (!spotify_->isRunning()) {
        arrived();
        return;
    }
    spotify_->fetch([join, arrived](PlayerState state) {
        join->spotify = std::move(state);
        arrived();
    });
}

void MediaSources::scanBrowserIfDue(BrowserBridge &browser, bool enabled)
{
    const MediaSource kind = browser.kind();
    if (!enabled) {
        browserResults_.remove(kind);
        return;
    }
    if (browserBusy_.contains(kind))
        return;
    const auto last = browserLastScan_.constFind(kind);
    if (last != browserLastScan_.cend() && clock_.now() - last.value() < browserScanInterval)
        return;

    browserLastScan_.insert(kind, clock_.now());
    browserBusy_.insert(kind);
    // A browser that is not running answers at once with an empty result.
    browser.fetch(weakly(this, [this, kind](BrowserResult result) {
        browserResults_.insert(kind, std::move(result));
        browserBusy_.remove(kind);
    }));
}

PlayerState MediaSources::merge(const PlayerState &spotifyState)
{
    const bool systemOn = switches_.systemNowPlaying;
    MergeInput input;
    input.spotify = spotifyState;
    if (browserResults_.contains(MediaSource::chrome))
        input.chrome = browserResults_.value(MediaSource::chrome);
    if (browserResults_.contains(MediaSource::safari))
        input.safari = browserResults_.value(MediaSource::safari);
    if (systemOn) {
        input.playerTracks = players_->tracks();
        input.systemTrack = system_->track();
    }
    input.chromeWatched = chrome_->isRunning() && switches_.youtubeChrome;
    input.safariWatched = safari_->isRunning() && switches_.youtubeSafari;
    return mergeTracks(memory_, input);
}

void MediaSources::playPause(const Track &track)
{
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
    case MediaSource::chrome: chrome_->control(track.id, pageScript); break;
    case MediaSource::safari: safari_->control(track.id, pageScript); break;
    case MediaSource::system:
        // A player listed on its own gets the command itself; the Now Playing line's track
        // goes through the system's player.
        if (!players_->command(track, mprisMethod))
            system_->send(systemCommand);
        break;
    }
}

void MediaSources::seekSystem(const Track &track, double seconds)
{
    if (!players_->seek(track, seconds))
        system_->send(QStringLiteral("seek"), seconds);
}

void MediaSources::openSystem(const Track &track)
{
    if (!players_->raise(track))
        SystemNowPlaying::activate(track.appID); // its desktop entry
}

} // namespace velmora
