// AppDelegate: construction, the launch sequence, applying the preferences, the status item and
// its menu actions, and re-placing the panel after system events.
#include "controller/AppDelegate.h"

#include <QGuiApplication>
#include <QScreen>

#include "account/SpotifyAccount.h"
#include "base/Log.h"
#include "controller/LikedSongs.h"
#include "controller/Playback.h"
#include "controller/SettingsWindowController.h"
#include "controller/StatsRefresher.h"
#include "core/Settings.h"
#include "platform/ActivationPolicy.h"
#include "platform/MotionPreference.h"
#include "platform/SystemEvents.h"
#include "sources/ArtworkCache.h"
#include "sources/MediaSources.h"
#include "sources/TabIcons.h"
#include "views/NotchPanel.h"
#include "views/NotchSensor.h"
#include "views/PlayerView.h"
#include "views/StatusItem.h"

namespace velmora {

AppDelegate::AppDelegate(Settings &settings, Services services, const Clock &clock, Switches switches)
    : sources_(services.sources), art_(services.art), tabIcons_(services.tabIcons), account_(services.account),
      stats_(services.stats), motion_(services.motion), display_(*services.display), hover_(clock), repair_(clock),
      sensor_(std::make_unique<NotchSensor>(display_)), settings_(settings), clock_(clock), switches_(std::move(switches)),
      lastHoverDecision_(clock.now())
{
    playback_ = new Playback(settings_, *sources_, *services.mediaKeys, clock_, switches_, this);
    likes_ = new LikedSongs(*account_, this);
    wireLikes();
    connect(playback_, &Playback::changed, this, &AppDelegate::render);
    connect(playback_, &Playback::keysHolderFound, this, [this] {
        if (settingsWindow_ && settingsWindow_->isVisible())
            settingsWindow_->refresh();
    });
    applySourceSwitches();
    connect(tabIcons_, &TabIcons::learned, this, &AppDelegate::updateStripAndStack);
    connect(stats_, &StatsRefresher::snapshotTaken, this, [this](const SystemSnapshot &snapshot) {
        if (player_)
            player_->show(snapshot);
    });
    connect(&settings_, &Settings::changed, this, &AppDelegate::settingsChanged);
    connect(account_, &SpotifyAccount::linkChanged, this, [this] {
        likes_->forget();
        render();
        if (SettingsWindowController *window = settingsIfCreated()) // its Spotify card shows the link
            window->refresh();
    });
    connect(account_, &SpotifyAccount::keyringProblem, this, &AppDelegate::showSpotifyProblem);
}

void AppDelegate::settingsChanged(const QStringList &keys)
{
    applySourceSwitches();
    // The account keeps its own keys; they change nothing the panel shows.
    const bool accountOnly = std::all_of(keys.cbegin(), keys.cend(), [](const QString &key) {
        return key.startsWith(QLatin1String("spotify"));
    });
    if (!accountOnly && panel_) // before the panel exists, the launch applies them
        applySettings();
    if (panel_ && keys.contains(QLatin1String(Settings::screenKey)))
        placePanel();
}

void AppDelegate::applySourceSwitches()
{
    sources_->setSwitches({settings_.value(Settings::youtubeChrome), settings_.value(Settings::youtubeSafari),
                          settings_.value(Settings::systemNowPlaying)});
}

AppDelegate::~AppDelegate() { delete panel_; }

void AppDelegate::launch()
{
    buildPanel();
    placePanel();
    applySettings();

    const auto watchScreen = [this](QScreen *screen) {
        connect(screen, &QScreen::geometryChanged, this, &AppDelegate::placePanel);
        connect(screen, &QScreen::availableGeometryChanged, this, &AppDelegate::placePanel);
    };
    for (QScreen *screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen *screen) {
        watchScreen(screen);
        placePanel();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &AppDelegate::placePanel, Qt::QueuedConnection);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &AppDelegate::placePanel);

    // Linux has no app nap to hold off. Our windows' own pointer events drive the hover while the
    // pointer is over them; elsewhere the 30 ms hover timer samples it where X11 can.
    watchPointer();
    startHoverTimer();
    startWatchdog();
    sensor_->onEnter = [self = QPointer(this)] {
        if (self)
            self->sensorEntered();
    };

    systemEvents_ = new SystemEvents(this);
    connect(systemEvents_, &SystemEvents::happened, this, &AppDelegate::rePlace);
    if (motion_) {
        connect(motion_, &MotionPreference::read, this, &AppDelegate::applyMotion);
        motion_->start();
    }

    // The position tick only moves the open player's time: it runs while the panel is open
    // (expand starts it, collapse stops it), so a closed panel costs no wake-ups.
    tickTimer_ = new QTimer(this);
    tickTimer_->setInterval(250);
    connect(tickTimer_, &QTimer::timeout, this, &AppDelegate::positionTick);
    if (isExpanded_)
        tickTimer_->start();

    stats_->takeBaseline(); // the first sample shown then has a processor reference
    playback_->schedulePoll(0.1);
}

void AppDelegate::applySettings()
{
    playback_->applyMediaKeys(); // on Linux the process may always watch the keyboard: no permission prompt
    setActivationPolicy(settings_.value(Settings::showInDock) ? ActivationPolicy::regular : ActivationPolicy::accessory);
    if (settingsWindow_)
        settingsWindow_->applyPolicy();

    if (settings_.value(Settings::showInMenuBar))
        buildStatusItem();
    else
        statusItem_.reset();

    applyRightSide();
    placeSensor();
    updateHoverInterest();
    if (statusItem_)
        statusItem_->pillItem()->setChecked(settings_.value(Settings::showPill));
    applyGlass(false);
    if (!settings_.value(Settings::showPill) && !isExpanded_ && panel_)
        panel_->hide();
    render();
    playback_->schedulePoll(0.1);
}

void AppDelegate::buildStatusItem()
{
    if (statusItem_)
        return;
    statusItem_ = std::make_unique<StatusItem>();
    const QPointer<AppDelegate> self(this);
    statusItem_->onTogglePin = [self] { if (self) self->togglePin(); };
    statusItem_->onTogglePill = [self] { if (self) self->togglePill(); };
    statusItem_->onOpenSpotify = [self] { if (self) self->playback_->openSpotify(); };
    statusItem_->onOpenSettings = [self] { if (self) self->openSettings(); };
    statusItem_->pinItem()->setChecked(pinned_);
    statusItem_->pillItem()->setChecked(settings_.value(Settings::showPill));
}

void AppDelegate::togglePin()
{
    pinned_ = !pinned_;
    if (statusItem_)
        statusItem_->pinItem()->setChecked(pinned_);
    if (pinned_)
        expand();
    else
        collapse();
}

void AppDelegate::rePlace(const QString &reason)
{
    logLine(QStringLiteral("Notch: %1 -> re-placing").arg(reason));
    if (panel_ && panel_->isVisible()) {
        panel_->hide();
        panel_->showOnTop();
    }
    placePanel();
    startHoverTimer();
}

} // namespace velmora
