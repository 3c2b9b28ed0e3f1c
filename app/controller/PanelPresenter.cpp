// PanelPresenter: what the open panel and the pill show of the playback's state (the player or a
// message, the artwork with its tint and thumbnail, where a late image of an older track is
// dropped, the sound bars and the like button), the right side, the position tick, and the
// views' controls wired to the commands. Decides no message text or merge rule itself.
#include "controller/PanelPresenter.h"

#include <cmath>

#include "account/SpotifyAccount.h"
#include "base/Log.h"
#include "controller/AppDelegate.h"
#include "controller/LikedSongs.h"
#include "controller/Playback.h"
#include "controller/StatsRefresher.h"
#include "core/PlaybackGuess.h"
#include "core/Settings.h"
#include "core/StateMessage.h"
#include "sources/ArtworkCache.h"
#include "sources/MediaSources.h"
#include "sources/SystemNowPlaying.h"
#include "views/CollapsedView.h"
#include "views/PlayerView.h"
#include "views/RootView.h"

namespace velmora {

PanelPresenter::PanelPresenter(Settings &settings, Playback &playback, LikedSongs &likes, AppDelegate &panel,
                               Services services, const Clock &clock, Switches switches, QObject *parent)
    : QObject(parent), settings_(settings), playback_(playback), likes_(likes), panel_(panel), services_(services),
      clock_(clock), switches_(std::move(switches))
{
    tickTimer_.setSingleShot(true);
    tickTimer_.setTimerType(Qt::PreciseTimer); // a coarse one may wake just before the change
    connect(&tickTimer_, &QTimer::timeout, this, &PanelPresenter::positionTick);
    statsTimer_.setInterval(2000);
    connect(&statsTimer_, &QTimer::timeout, this, &PanelPresenter::refreshStats);
    connect(&settings_, &Settings::changed, this, &PanelPresenter::settingsChanged);
}

void PanelPresenter::attach()
{
    installLookups();
    wireViewCallbacks();
    wirePlayerCommands();
    applyRightSide();
    render();
}

void PanelPresenter::settingsChanged(const QStringList &keys)
{
    // The account keeps its own keys; they change nothing the panel shows.
    const bool accountOnly = std::all_of(keys.cbegin(), keys.cend(), [](const QString &key) {
        return key.startsWith(QLatin1String("spotify"));
    });
    if (accountOnly || !panel_.player())
        return; // before the panel exists, attach shows them
    applyRightSide();
    render();
}

void PanelPresenter::render()
{
    PlayerView *player = panel_.player();
    CollapsedView *pill = panel_.pill();
    RootView *root = panel_.root();
    if (!player || !pill || !root)
        return;
    if (playback_.state().isTrack()) {
        const Track t = playback_.state().track();
        const std::optional<QImage> cover = services_.art->cached(t);
        player->show(t, cover.value_or(QImage()));
        refreshLiked(t);
        const double position = shownPosition(t, clock_.now() - playback_.lastPoll());
        player->updatePosition(position);
        if (panel_.isExpanded())
            scheduleTick(t, position);
        pill->wave->setPlaying(t.isPlaying); // a changed value restarts the bars
        pill->setNowPlaying(t);
        if (cover) {
            showArtwork(*cover);
        } else {
            pill->setThumb(QImage());
            root->setTint(std::nullopt);
            services_.art->image(t, [self = QPointer(this), key = t.key()](QImage image) {
                if (image.isNull() || !self || !self->playback_.state().isTrack() ||
                    self->playback_.state().track().key() != key)
                    return; // nothing to show, or a late image of an older track
                self->panel_.player()->show(self->playback_.state().track(), image);
                self->showArtwork(image);
            });
        }
    } else {
        const bool youtube = settings_.value(Settings::youtubeChrome) || settings_.value(Settings::youtubeSafari);
        const StateMessage message = stateMessage(playback_.state(), youtube).value_or(StateMessage{});
        player->showMessage(message.title, message.detail, message.button);
        pill->wave->setPlaying(false); // the bars sink to rest and stop
        tickTimer_.stop();
        pill->setNowPlaying(std::nullopt);
        root->setTint(std::nullopt);
    }
    updateStripAndStack();
    emit rendered();
}

void PanelPresenter::showArtwork(const QImage &image)
{
    panel_.pill()->setThumb(image);
    panel_.root()->setTint(services_.art->colors(playback_.state().track().key(), image));
}

void PanelPresenter::positionTick()
{
    const PlayerState &state = playback_.state();
    if (!panel_.isExpanded() || !state.isTrack() || !panel_.player())
        return;
    const double position = shownPosition(state.track(), clock_.now() - playback_.lastPoll());
    panel_.player()->updatePosition(position);
    scheduleTick(state.track(), position);
}

void PanelPresenter::scheduleTick(const Track &shown, double position)
{
    const double wait = secondsToNextShownChange(shown, position, panel_.player()->barPixels(), shownChangeSlack);
    if (!std::isfinite(wait)) {
        tickTimer_.stop(); // paused or at its end: the next state renders again
        return;
    }
    // Just past the change, which the shown time then has reached.
    tickTimer_.start(int(std::ceil(wait * 1000)) + 2);
}

void PanelPresenter::panelOpened()
{
    if (switches_.startInStack)
        logLine(QStringLiteral("RESETTEST opened in %1 view")
                    .arg(panelMode_ == PanelMode::stack ? QStringLiteral("All media") : QStringLiteral("player")));
    render();
    playback_.schedulePoll(0);
    refreshStats();
    statsTimer_.start();
}

void PanelPresenter::panelClosed(double closeSeconds)
{
    tickTimer_.stop();
    statsTimer_.stop();
    if (panelMode_ == PanelMode::stack || services_.sources->preferredPlayer()) {
        // Let the sources choose the player again once the panel has closed.
        playback_.choosePlayer(std::nullopt);
        panelMode_ = PanelMode::player;
        QTimer::singleShot(int((closeSeconds + 0.05) * 1000), this, [this] {
            if (!panel_.isExpanded())
                playback_.poll();
        });
    }
}

void PanelPresenter::refreshStats()
{
    if (services_.stats)
        services_.stats->refreshStats();
}

void PanelPresenter::showSnapshot(const SystemSnapshot &snapshot)
{
    if (panel_.player())
        panel_.player()->show(snapshot);
}

void PanelPresenter::applyRightSide()
{
    PlayerView *player = panel_.player();
    player->setRightSide(settings_.value(Settings::rightSide)); // rows only for "stats", launcher only for "apps"
    player->apps->paths = settings_.value(Settings::apps);
    player->apps->rebuild();
    player->setPillShown(settings_.value(Settings::showPill));
}

void PanelPresenter::refreshLiked(const Track &t)
{
    panel_.player()->setLiked(likes_.isLiked(t.key()));
    likes_.lookUp(t);
}

void PanelPresenter::showLiked(const QString &key, bool liked)
{
    const PlayerState &state = playback_.state();
    if (panel_.player() && state.isTrack() && state.track().key() == key)
        panel_.player()->setLiked(liked);
}

void PanelPresenter::toggleLiked()
{
    if (!playback_.state().isTrack() || !spotifySongID(playback_.state().track()))
        return;
    if (!services_.account->isConnected())
        emit settingsWanted(QStringLiteral("spotify"));
    else
        likes_.toggle(playback_.state().track());
}

void PanelPresenter::installLookups()
{
    // System tracks bring their artwork in the Now Playing stream or as an address of their own;
    // without either, the player's application icon stands in. Other sources download theirs.
    services_.art->directImage = [sources = QPointer(services_.sources)](const Track &t) -> std::optional<QImage> {
        if (t.source != MediaSource::system || !sources)
            return std::nullopt;
        if (QImage image = sources->system().image(t.artHash); !image.isNull())
            return image;
        if (!t.artworkURLs.isEmpty())
            return std::nullopt; // an MPRIS player's own artwork address is downloaded
        if (QImage icon = SystemNowPlaying::appIcon(t.appID); !icon.isNull())
            return icon;
        return std::nullopt;
    };
    PlayerView *player = panel_.player();
    const auto name = [](const QString &bundle) { return SystemNowPlaying::appName(bundle); };
    player->appName = name;
    player->stack->appName = name;
    player->stack->appIcon = [](const QString &bundle) { return SystemNowPlaying::appIcon(bundle); };
}

void PanelPresenter::wirePlayerCommands()
{
    PlayerView *player = panel_.player();
    const QPointer<Playback> playback(&playback_);
    const auto call = [playback](void (Playback::*command)()) {
        return [playback, command] { if (playback) (playback.data()->*command)(); };
    };
    const auto callWith = [playback](void (Playback::*command)(const Track &)) {
        return [playback, command](const Track &t) { if (playback) (playback.data()->*command)(t); };
    };
    player->onPlayPause = call(&Playback::playPause);
    player->onNext = call(&Playback::nextTrack);
    player->onPrevious = call(&Playback::previousTrack);
    player->onOpenSource = call(&Playback::openSource);
    player->onSeek = [playback](double seconds) { if (playback) playback->seek(seconds); };
    player->stack->onPlayPause = callWith(&Playback::playPauseRow);
    player->stack->onNext = callWith(&Playback::nextRow);
    const QPointer<PanelPresenter> self(this);
    player->stack->onOpen = [self](const Track &t) { if (self) self->showPlayer(t.playerID()); };
}

void PanelPresenter::wireViewCallbacks()
{
    PlayerView *player = panel_.player();
    const QPointer<PanelPresenter> self(this);
    player->onSelectPlayer = [self](const QString &id) { if (self) self->showPlayer(id); };
    player->onSelectStack = [self] { if (self) self->showStack(); };
    player->onTogglePill = [self] {
        if (self) // applied at once: every owner follows the setting
            self->settings_.set(Settings::showPill, !self->settings_.value(Settings::showPill));
    };
    player->onSettings = [self] { if (self) emit self->settingsWanted(QString()); };
    player->onLike = [self] { if (self) self->toggleLiked(); };
}

} // namespace velmora
