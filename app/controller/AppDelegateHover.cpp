// AppDelegate: the pointer's two routes into the hover machine (our windows' own enter, motion and
// leave events while the pointer is over them; the hover timer's samples elsewhere, where X11 can
// follow it), the check that carries out its decision, the sensor's delayed open, and the open
// and close transitions with their animations (none when the desktop asks for less motion).
#include "controller/AppDelegate.h"

#include "controller/Playback.h"
#include "core/HoverZones.h"
#include "core/Settings.h"
#include "core/ScreenCoordinates.h"
#include "base/Log.h"
#include "platform/Pointer.h"
#include "sources/MediaSources.h"
#include "views/CollapsedView.h"
#include "views/Fade.h"
#include "views/NotchPanel.h"
#include "views/NotchSensor.h"
#include "views/PlayerView.h"
#include "views/PointerWatch.h"
#include "views/RootView.h"

#include <cmath>

namespace velmora {

namespace {
constexpr int hoverInterval = 30; // ms
constexpr Point nowhere{-1e9, -1e9}; // where a lost pointer is: behind no notch
} // namespace

Point AppDelegate::pointerLocation() const
{
    const QPointF sampled = Pointer::sample().position;
    return knownPointer(sampled).value_or(fromQt(sampled, primaryTop_));
}

std::optional<Point> AppDelegate::knownPointer(const QPointF &sampled) const
{
    if (overPanel_ || overSensor_)
        return fromQt(lastEventPosition_, primaryTop_);
    if (!Pointer::followsEverywhere())
        return std::nullopt;
    return fromQt(sampled, primaryTop_);
}

void AppDelegate::watchPointer()
{
    hoverDeadline_ = new QTimer(this);
    hoverDeadline_->setSingleShot(true);
    hoverDeadline_->setTimerType(Qt::PreciseTimer);
    connect(hoverDeadline_, &QTimer::timeout, this, [this] { decideHover(Pointer::sample()); });
    const QPointer<AppDelegate> self(this);
    const auto watch = [self](QWidget *window, bool *over) {
        auto *events = new PointerWatch(window);
        events->onOver = [self, over](QPointF global, unsigned buttons) {
            if (self)
                self->pointerOver(over, global, buttons);
        };
        events->onLeave = [self, over] {
            if (self)
                self->pointerLeft(over);
        };
    };
    watch(panel_, &overPanel_);
    watch(sensor_->window(), &overSensor_);
}

void AppDelegate::pointerOver(bool *overWindow, QPointF global, unsigned buttons)
{
    *overWindow = true;
    lastEventPosition_ = global;
    decideHover({global, buttons});
}

void AppDelegate::pointerLeft(bool *overWindow)
{
    *overWindow = false;
    // Where X11 follows the pointer the sample says where it went; under XWayland it is lost.
    decideHover(Pointer::sample());
}

void AppDelegate::armHoverDeadline()
{
    const bool hovering = !isExpanded_ && hover_.hoverStart();
    const std::optional<double> deadline = hover_.nextDeadline(isExpanded_, hovering ? hoverPrefs().hoverDuration : 0);
    if (!deadline) {
        hoverDeadline_->stop();
        return;
    }
    const double wait = std::max(*deadline - clock_.now(), 0.0);
    hoverDeadline_->start(int(std::ceil(wait * 1000)) + 1);
}

HoverPrefs AppDelegate::hoverPrefs() const
{
    return {settings_.value(Settings::strictHover), settings_.value(Settings::showPill),
            settings_.value(Settings::hoverDuration)};
}

double AppDelegate::lastHoverCheck() const
{
    return hoverTimer_ ? std::max(hoverTimer_->lastBeat(), lastHoverDecision_) : lastHoverDecision_;
}

void AppDelegate::stopHoverTimer()
{
    lastHoverDecision_ = lastHoverCheck(); // its last heartbeat still counts for the watchdog
    hoverTimer_.reset();
}

void AppDelegate::startHoverTimer()
{
    stopHoverTimer();
    if (switches_.noHoverTimer)
        return;
    hoverTimer_ = HoverTicker::start(hoverInterval, clock_, [self = QPointer(this)](const Pointer::Sample &sample) {
        if (!self)
            return;
        self->lastHoverDecision_ = self->clock_.now();
        self->decideHover(sample);
    }, hoverHeartbeat_);
    updateHoverInterest();
}

void AppDelegate::checkHover(bool fromTimer)
{
    if (fromTimer)
        lastHoverDecision_ = clock_.now();
    decideHover(Pointer::sample());
}

void AppDelegate::decideHover(const Pointer::Sample &sample)
{
    const std::optional<Point> pointer = knownPointer(sample.position);
    // Self-repair first (AppDelegateWatchdog.cpp); a reset of a hidden open panel ends the check.
    repairIfStuck(pointer.value_or(nowhere));
    clearStuckDrag(sample.buttons);
    if (isExpanded_ && !keepOpenPanelOnScreen()) {
        updateHoverInterest();
        armHoverDeadline();
        return;
    }
    HoverFacts facts;
    facts.pointer = pointer.value_or(nowhere);
    facts.pointerLost = !pointer;
    facts.isExpanded = isExpanded_;
    facts.pinned = pinned_;
    facts.dragging = player_ && player_->bar->isDragging(); // a seek drag keeps the panel open
    facts.showingTrack = playback_->state().isTrack();
    const HoverDecision decision = hover_.check(geometry_, facts, hoverPrefs());
    if (decision.pillHovered)
        setPillHovered(*decision.pillHovered);
    if (decision.action == HoverAction::expand)
        expand();
    else if (decision.action == HoverAction::collapse)
        collapse();
    updateHoverInterest();
    armHoverDeadline();
}

void AppDelegate::updateHoverInterest()
{
    if (!hoverTimer_)
        return;
    SamplingFacts facts;
    facts.overOurWindows = overPanel_ || overSensor_;
    facts.globalPointer = Pointer::followsEverywhere();
    facts.isExpanded = isExpanded_;
    facts.pinned = pinned_;
    facts.pillHovered = pillHovered_;
    facts.decisionPending = hover_.hoverStart().has_value() || repair_.behindSince().has_value();
    const SampleNeed need = HoverMachine::sampleNeed(facts);
    if (need != SampleNeed::inZone) {
        hoverTimer_->setInterest(need);
        return;
    }
    // Only a pointer in the closed zone or behind the notch can change anything.
    const HoverPrefs prefs = hoverPrefs();
    const Rect zone = HoverZones::closedZone(geometry_, prefs.strictHover, playback_->state().isTrack() && prefs.showPill)
                          .united(HoverZones::behindNotchZone(geometry_))
                          .grownBy(1);
    hoverTimer_->setInterest(SampleNeed::inZone, QRectF(toQt(zone, primaryTop_)));
}

void AppDelegate::sensorEntered()
{
    if (isExpanded_)
        return;
    const double delay = settings_.value(Settings::hoverDuration);
    QTimer::singleShot(int(delay * 1000), this, [this] {
        // A pointer that left the sensor for where nothing can follow it is not behind the notch.
        const std::optional<Point> pointer = knownPointer(Pointer::sample().position);
        if (pointer && HoverMachine::sensorShouldOpen(geometry_, *pointer, isExpanded_))
            expand();
    });
}

void AppDelegate::expand()
{
    if (isExpanded_ || !panel_)
        return;
    isExpanded_ = true;
    openedAt_ = clock_.now();
    playback_->setPanelOpen(true);
    if (switches_.startInStack)
        logLine(QStringLiteral("RESETTEST opened in %1 view")
                    .arg(panelMode_ == PanelMode::stack ? QStringLiteral("All media") : QStringLiteral("player")));
    pillHovered_ = false;
    hover_.panelExpanded();
    player_->show(); // shown while open only, so a closed panel's title never scrolls
    render();
    playback_->schedulePoll(0);
    refreshStats();
    startStatsTimer();
    if (tickTimer_)
        tickTimer_->start();

    if (!panel_->isVisible()) {
        panel_->setFrame(geometry_.pillFrame);
        panel_->setWindowOpacity(1);
    }
    panel_->showOnTop();
    panel_->animateFrame(geometry_.fullFrame, motionTime(0.4), panelCurve());
    updateHoverInterest();
    animateProperty(root_->pillOpacity(), "opacity", 0, motionTime(0.12));
    applyGlass(true);
    QTimer::singleShot(int(motionTime(0.12) * 1000), this, [this] {
        if (!isExpanded_)
            return;
        pill_->hide(); // faded out and covered: its bars must not tick
        animateProperty(root_->playerOpacity(), "opacity", 1, motionTime(0.28), QEasingCurve::OutCubic);
    });
}

void AppDelegate::collapse()
{
    if (!isExpanded_ || !panel_)
        return;
    isExpanded_ = false;
    playback_->setPanelOpen(false);
    if (tickTimer_)
        tickTimer_->stop();
    const double closeDuration = motionTime(settings_.value(Settings::closeDuration));
    stopStatsTimer();
    if (panelMode_ == PanelMode::stack || sources_->preferredPlayer()) {
        // Let the sources choose the player again once the panel has closed.
        playback_->choosePlayer(std::nullopt);
        panelMode_ = PanelMode::player;
        QTimer::singleShot(int((closeDuration + 0.05) * 1000), this, [this] {
            if (!isExpanded_)
                playback_->poll();
        });
    }
    updateHoverInterest();
    const bool keepPill = pillStays();
    pill_->show();
    applyGlass(true);
    panel_->animateFrame(geometry_.pillFrame, closeDuration, panelCurve(), [this] {
        if (isExpanded_)
            return;
        player_->hide();
        if (!pillStays())
            panel_->hide();
    });
    animateProperty(root_->playerOpacity(), "opacity", 0, closeDuration, panelCurve());
    animateProperty(root_->pillOpacity(), "opacity", keepPill ? 1 : 0, closeDuration, panelCurve());
}

} // namespace velmora
