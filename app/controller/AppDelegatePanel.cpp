// AppDelegate: the panel window and its placement over the notch of the target screen, the
// solid or glass look, and what the views' controls call.
#include "controller/AppDelegate.h"

#include "account/SpotifyAccount.h"
#include "controller/LikedSongs.h"
#include "controller/Playback.h"
#include "core/HoverZones.h"
#include "core/Settings.h"
#include "platform/Screens.h"
#include "views/NotchPanel.h"
#include "views/NotchSensor.h"
#include "sources/ArtworkCache.h"
#include "sources/MediaSources.h"
#include "sources/SystemNowPlaying.h"
#include "views/CollapsedView.h"
#include "views/PlayerView.h"
#include "views/RootView.h"

namespace velmora {

std::optional<ScreenFacts> AppDelegate::targetScreen() const
{
    const auto screens = Screens::all();
    const auto index = targetScreenIndex(screens, Screens::mainIndex(), settings_.screen());
    if (!index)
        return std::nullopt;
    return screens[*index];
}

void AppDelegate::buildPanel()
{
    player_ = new PlayerView(nullptr, clock_);
    pill_ = new CollapsedView(nullptr, clock_);
    root_ = new RootView(player_, pill_);
    root_->playerOpacity()->setOpacity(0); // the closed panel shows no player
    player_->hide();                       // and, hidden, its title does not scroll
    panel_ = new NotchPanel(root_, display_);
    panel_->cornerRadius = [r = QPointer(root_)] { return r ? r->cornerRadius() : 12.0; };
    installLookups();
    wireViewCallbacks();
    wirePlayerCommands();
}

void AppDelegate::installLookups()
{
    // System tracks bring their artwork in the Now Playing stream or as an address of their own;
    // without either, the player's application icon stands in. Other sources download theirs.
    art_->directImage = [sources_ = QPointer(sources_)](const Track &t) -> std::optional<QImage> {
        if (t.source != MediaSource::system || !sources_)
            return std::nullopt;
        if (QImage image = sources_->system().image(t.artHash); !image.isNull())
            return image;
        if (!t.artworkURLs.isEmpty())
            return std::nullopt; // an MPRIS player's own artwork address is downloaded
        if (QImage icon = SystemNowPlaying::appIcon(t.appID); !icon.isNull())
            return icon;
        return std::nullopt;
    };
    const auto name = [](const QString &bundle) { return SystemNowPlaying::appName(bundle); };
    player_->appName = name;
    player_->stack->appName = name;
    player_->stack->appIcon = [](const QString &bundle) { return SystemNowPlaying::appIcon(bundle); };
}

void AppDelegate::wirePlayerCommands()
{
    const QPointer<Playback> playback(playback_);
    const auto call = [playback](void (Playback::*command)()) {
        return [playback, command] { if (playback) (playback.data()->*command)(); };
    };
    const auto callWith = [playback](void (Playback::*command)(const Track &)) {
        return [playback, command](const Track &t) { if (playback) (playback.data()->*command)(t); };
    };
    player_->onPlayPause = call(&Playback::playPause);
    player_->onNext = call(&Playback::nextTrack);
    player_->onPrevious = call(&Playback::previousTrack);
    player_->onOpenSource = call(&Playback::openSource);
    player_->onSeek = [playback](double seconds) { if (playback) playback->seek(seconds); };
    player_->stack->onPlayPause = callWith(&Playback::playPauseRow);
    player_->stack->onNext = callWith(&Playback::nextRow);
    const QPointer<AppDelegate> self(this);
    player_->stack->onOpen = [self](const Track &t) { if (self) self->showPlayer(t.playerID()); };
}

void AppDelegate::wireViewCallbacks()
{
    const QPointer<AppDelegate> self(this);
    player_->onSelectPlayer = [self](const QString &id) { if (self) self->showPlayer(id); };
    player_->onSelectStack = [self] { if (self) self->showStack(); };
    player_->onTogglePill = [self] { if (self) self->togglePill(); };
    player_->onSettings = [self] { if (self) self->openSettings(); };
    player_->onLike = [self] { if (self) self->toggleLiked(); };
}

void AppDelegate::placeSensor()
{
    sensor_->place(HoverZones::sensorRect(geometry_, settings_.value(Settings::strictHover)));
}

void AppDelegate::placePanel()
{
    const auto screen = targetScreen();
    if (!screen)
        return; // no screen at all: the rectangles keep their values
    primaryTop_ = Screens::primaryTop();
    const std::optional<int> stackTracks =
        panelMode_ == PanelMode::stack ? std::optional<int>(int(sources_->allTracks().size())) : std::nullopt;
    geometry_ = NotchGeometry::compute(*screen, stackTracks);

    placeSensor();

    root_->fullSize = QSizeF(geometry_.fullFrame.width, geometry_.fullFrame.height);
    root_->pillSize = QSizeF(geometry_.pillFrame.width, geometry_.pillFrame.height);
    player_->setTopInset(geometry_.topInset);
    player_->setNotchWidth(geometry_.notchWidth);
    panel_->setFrame(isExpanded_ ? geometry_.fullFrame : geometry_.pillFrame);
    root_->relayout();
    updateHoverInterest();
}

void AppDelegate::applyGlass(bool animated)
{
    if (root_)
        root_->applyGlass(settings_.value(Settings::liquidGlass), animated && !reducedMotion_);
}

} // namespace velmora
