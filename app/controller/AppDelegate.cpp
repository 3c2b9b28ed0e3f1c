// AppDelegate: construction, the launch sequence, applying the preferences, the status item and
// its menu actions, and re-placing the panel after system events.
#include "controller/AppDelegate.h"

#include <QGuiApplication>
#include <QScreen>

#include "account/SpotifyAccount.h"
#include "base/Log.h"
#include "controller/StatsRefresher.h"
#include "core/Prefs.h"
#include "core/SiteAddress.h"
#include "platform/ActivationPolicy.h"
#include "platform/SystemEvents.h"
#include "sources/ArtworkCache.h"
#include "sources/MediaKeys.h"
#include "sources/MediaSources.h"
#include "sources/TabIcons.h"
#include "views/NotchPanel.h"
#include "views/NotchSensor.h"
#include "views/PlayerView.h"
#include "views/StatusItem.h"

namespace velmora {

AppDelegate::AppDelegate(const Clock &clock)
    : lastPoll(clock.now()), hover(clock), repair(clock), sensor(std::make_unique<NotchSensor>()), clock_(clock),
      lastHoverDecision_(clock.now())
{
    sources = new MediaSources(this);
    art = new ArtworkCache(this);
    TabIcons::Options tabOptions;
    tabOptions.candidates = [](const QString &host) { return faviconCandidates(host, Prefs::faviconServiceBase()); };
    tabIcons = new TabIcons(tabOptions, this);
    tabIcons->onUpdate = [self = QPointer(this)] {
        if (self)
            self->updateStripAndStack(); // a site's name or icon was learned
    };
    mediaKeys = new MediaKeys(MediaKeyTap::create(), this);
    account = &SpotifyAccount::shared();
    stats = new StatsRefresher;
    stats->setParent(this);
    stats->onSnapshot = [self = QPointer(this)](const SystemSnapshot &snapshot) {
        if (self && self->player)
            self->player->show(snapshot);
    };
    fetch = [sources = QPointer(sources)](std::function<void(PlayerState)> done) {
        if (sources)
            sources->fetch(std::move(done));
    };

    pollTimer_ = new QTimer(this);
    pollTimer_->setSingleShot(true);
    connect(pollTimer_, &QTimer::timeout, this, &AppDelegate::poll);
}

AppDelegate::~AppDelegate() { delete panel; }

void AppDelegate::applicationDidFinishLaunching()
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
    installStateDump();
    sensor->onEnter = [self = QPointer(this)] {
        if (self)
            self->sensorEntered();
    };

    systemEvents_ = new SystemEvents(this);
    connect(systemEvents_, &SystemEvents::happened, this, &AppDelegate::rePlace);

    // The position tick only moves the open player's time: it runs while the panel is open
    // (expand starts it, collapse stops it), so a closed panel costs no wake-ups.
    tickTimer_ = new QTimer(this);
    tickTimer_->setInterval(250);
    connect(tickTimer_, &QTimer::timeout, this, &AppDelegate::positionTick);
    if (isExpanded)
        tickTimer_->start();

    stats->takeBaseline(); // the first sample shown then has a processor reference
    schedulePoll(0.1);
    readLaunchSwitches();
    installMediaKeyHandlers();
    readSelfTestSwitches();
    readLateSwitches();
}

void AppDelegate::applySettings()
{
    applyMediaKeys(); // on Linux the process may always watch the keyboard: no permission prompt
    setActivationPolicy(Prefs::boolValue(Prefs::showInDock) ? ActivationPolicy::regular : ActivationPolicy::accessory);
    if (settings_)
        settings_->applyPolicy();

    if (Prefs::boolValue(Prefs::showInMenuBar))
        buildStatusItem();
    else
        statusItem.reset();

    applyRightSide();
    sensor->place(Prefs::boolValue(Prefs::strictHover) ? geometry.behindNotchRect : Rect{});
    updateHoverInterest();
    if (statusItem)
        statusItem->pillItem()->setChecked(Prefs::boolValue(Prefs::showPill));
    applyGlass(false);
    if (!Prefs::boolValue(Prefs::showPill) && !isExpanded && panel)
        panel->orderOut();
    render();
    schedulePoll(0.1);
}

void AppDelegate::buildStatusItem()
{
    if (statusItem)
        return;
    statusItem = std::make_unique<StatusItem>();
    const QPointer<AppDelegate> self(this);
    statusItem->onTogglePin = [self] { if (self) self->togglePin(); };
    statusItem->onTogglePill = [self] { if (self) self->togglePill(); };
    statusItem->onOpenSpotify = [self] { if (self) self->openSpotify(); };
    statusItem->onOpenSettings = [self] { if (self) self->openSettings(); };
    statusItem->pinItem()->setChecked(pinned);
    statusItem->pillItem()->setChecked(Prefs::boolValue(Prefs::showPill));
}

void AppDelegate::togglePin()
{
    pinned = !pinned;
    if (statusItem)
        statusItem->pinItem()->setChecked(pinned);
    if (pinned)
        expand();
    else
        collapse();
}

void AppDelegate::openSpotify()
{
    sources->openSpotify();
    schedulePoll(2);
}

void AppDelegate::rePlace(const QString &reason)
{
    logLine(QStringLiteral("Notch: %1 -> re-placing").arg(reason));
    if (panel && panel->isVisible()) {
        panel->orderOut();
        panel->orderFront();
    }
    placePanel();
    startHoverTimer();
}

} // namespace velmora
