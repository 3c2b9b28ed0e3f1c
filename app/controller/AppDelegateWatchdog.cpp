// AppDelegate: the self-repair around the hover machine. The watchdog restarts a hover timer
// that went quiet and keeps the sensor in place; every hover check first repairs a pointer held
// behind the notch without a healthy open panel, then a lost drag release, then brings an open
// panel that cannot be seen back to the front or resets it. The rules live in core/; this file
// carries them out and writes their log lines.
#include "controller/AppDelegate.h"

#include "base/Log.h"
#include "base/MainThread.h"
#include "core/HoverZones.h"
#include "core/Settings.h"
#include "core/Watchdog.h"
#include "platform/DisplayBackend.h"
#include "views/NotchPanel.h"
#include "views/NotchSensor.h"
#include "views/PlayerView.h"
#include "views/RootView.h"

namespace velmora {

void AppDelegate::startWatchdog()
{
    // Its own thread keeps the beat even when the main thread's timers are starved; the work
    // itself runs on the main thread, woken only for a beat that may act.
    watchdog_ = std::make_unique<BackgroundTimer>("velmora.watchdg", Watchdog::firstDelay, Watchdog::interval,
                                                  [self = QPointer(this), &clock = clock_, heartbeat = hoverHeartbeat_,
                                                   noTimer = switches_.noHoverTimer] {
        if (!Watchdog::mayAct(clock.now(), *heartbeat, noTimer))
            return;
        runOnMain([self] {
            if (self)
                self->watchdogTick();
        });
    });
}

void AppDelegate::watchdogTick()
{
    const double now = clock_.now();
    const Watchdog::Decision d = Watchdog::tick(now, lastHoverCheck(), switches_.noHoverTimer, std::int64_t(now));
    if (d.restartAfterQuiet) {
        logLine(QStringLiteral("Notch WATCHDOG: hover check was quiet for %1 s, restarting it")
                    .arg(*d.restartAfterQuiet, 0, 'f', 1));
        startHoverTimer();
        placePanel();
    }
    if (d.placeSensor)
        placeSensor();
}

void AppDelegate::repairIfStuck(Point p)
{
    RepairFacts facts;
    facts.pointer = p;
    facts.strictHover = settings_.value(Settings::strictHover);
    facts.hoverDuration = settings_.value(Settings::hoverDuration);
    facts.isExpanded = isExpanded_;
    facts.panelOrderedIn = panel_ && panel_->isVisible();
    facts.panelHeight = panel_ ? panel_->frame().height : 0;
    facts.openedAt = openedAt_;
    if (!repair_.repairIfStuck(geometry_, facts))
        return;
    logLine(QStringLiteral("Notch REPAIR: pointer behind the notch but no open panel. State before: %1").arg(stateLine()));
    if (isDragging())
        player_->bar->setDragging(false);
    setPinned(false);
    collapse(Close::atOnce);
    placePanel();
    expand();
}

void AppDelegate::clearStuckDrag(unsigned pressedButtons)
{
    if (!player_ || !repair_.dragIsStuck(player_->bar->isDragging(), pressedButtons))
        return;
    logLine(QStringLiteral("Notch: clearing a stuck timeline drag"));
    if (player_->bar->isDragging())
        player_->bar->setDragging(false);
}

bool AppDelegate::keepOpenPanelOnScreen()
{
    switch (repair_.checkOpenPanel(display_.isOnScreen(panel_), openedAt_)) {
    case VisibilityAction::none:
        return true;
    case VisibilityAction::refront:
        logLine(QStringLiteral("Notch: open panel was not on this screen, bringing it here. %1 above=%2")
                    .arg(stateLine(), windowsAbove()));
        panel_->hide();
        panel_->setFrame(geometry_.fullFrame);
        panel_->showOnTop(); // and into the top space
        placeSensor();
        return true;
    case VisibilityAction::reset:
        logLine(QStringLiteral("Notch RESET: open panel stayed hidden for 1.5 s, resetting so hover reopens it. %1 above=%2")
                    .arg(stateLine(), windowsAbove()));
        collapse(Close::atOnce); // nobody sees it
        return false;
    }
    return true;
}

QString AppDelegate::windowsAbove() const
{
    return describeWindowsAbove(display_.windowsAbove(panel_), geometry_.fullFrame);
}

} // namespace velmora
