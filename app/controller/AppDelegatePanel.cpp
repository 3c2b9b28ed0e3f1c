// AppDelegate: the panel window and its placement over the notch of the target screen, and the
// solid or glass look.
#include "controller/AppDelegate.h"

#include "account/SpotifyAccount.h"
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
    const auto index = targetScreenIndex(screens, Screens::mainIndex());
    if (!index)
        return std::nullopt;
    return screens[*index];
}

void AppDelegate::buildPanel()
{
    player = new PlayerView(nullptr, clock_);
    pill = new CollapsedView(nullptr, clock_);
    root = new RootView(player, pill);
    root->playerOpacity()->setOpacity(0); // the closed panel shows no player
    player->hide();                       // and, hidden, its title does not scroll
    panel = new NotchPanel(root);
    panel->cornerRadius = [r = QPointer(root)] { return r ? r->cornerRadius() : 12.0; };
    installLookups();
    wireViewCallbacks();
    wirePlayerCommands();
}

void AppDelegate::installLookups()
{
    // System tracks bring their artwork in the Now Playing stream or as an address of their own;
    // without either, the player's application icon stands in. Other sources download theirs.
    art->directImage = [sources = QPointer(sources)](const Track &t) -> std::optional<QImage> {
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
    const auto name = [](const QString &bundle) { return SystemNowPlaying::appName(bundle); };
    player->appName = name;
    player->stack->appName = name;
    player->stack->appIcon = [](const QString &bundle) { return SystemNowPlaying::appIcon(bundle); };
}

void AppDelegate::wireViewCallbacks()
{
    // Playback commands (play/pause, next, previous, seek, open, the stack rows) are wired by
    // wirePlayerCommands with the commands themselves.
    const QPointer<AppDelegate> self(this);
    player->onSelectPlayer = [self](const QString &id) { if (self) self->showPlayer(id); };
    player->onSelectStack = [self] {
        if (!self)
            return;
        self->panelMode = PanelMode::stack;
        self->render();
    };
    player->onTogglePill = [self] { if (self) self->togglePill(); };
    player->onSettings = [self] { if (self) self->openSettings(); };
    player->onLike = [self] { if (self) self->toggleLiked(); };
    account->onChange = [self] {
        if (!self)
            return;
        self->likedCache.clear();
        self->render();
        if (SettingsWindowController *window = self->settingsIfCreated()) // its Spotify card shows the link
            window->refresh();
    };
    account->onKeyringProblem = [self](const QString &message) {
        if (self)
            self->showSpotifyProblem(message);
    };
}

void AppDelegate::placePanel()
{
    const auto screen = targetScreen();
    if (!screen)
        return; // no screen at all: the rectangles keep their values
    primaryTop_ = Screens::primaryTop();
    const std::optional<int> stackTracks =
        panelMode == PanelMode::stack ? std::optional<int>(int(sources->allTracks().size())) : std::nullopt;
    geometry = NotchGeometry::compute(*screen, stackTracks);

    sensor->place(settings_.value(Settings::strictHover) ? geometry.behindNotchRect : Rect{});

    root->fullSize = QSizeF(geometry.fullFrame.width, geometry.fullFrame.height);
    root->pillSize = QSizeF(geometry.pillFrame.width, geometry.pillFrame.height);
    player->setTopInset(geometry.topInset);
    player->setNotchWidth(geometry.notchWidth);
    panel->setFrame(isExpanded ? geometry.fullFrame : geometry.pillFrame);
    root->relayout();
    updateHoverInterest();
}

void AppDelegate::applyGlass(bool animated)
{
    if (root)
        root->applyGlass(settings_.value(Settings::liquidGlass), animated);
}

} // namespace velmora
