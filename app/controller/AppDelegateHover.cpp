// AppDelegate: the pointer's two routes into the hover machine (our windows' own enter, motion and
// leave events while the pointer is over them; the hover timer's samples elsewhere, where X11 can
// follow it), the check that carries out its decision, and the sensor's delayed open.
#include "controller/AppDelegate.h"

#include "controller/Playback.h"
#include "core/HoverZones.h"
#include "core/Settings.h"
#include "core/ScreenCoordinates.h"
#include "base/Log.h"
#include "platform/DisplayBackend.h"
#include "views/NotchPanel.h"
#include "views/NotchSensor.h"
#include "views/PlayerView.h"
#include "views/PointerWatch.h"

#include <cmath>

namespace velmora {

namespace {
constexpr int hoverInterval = 30; // ms
constexpr Point nowhere{-1e9, -1e9}; // where a lost pointer is: behind no notch
} // namespace

Point AppDelegate::pointerLocation() const
{
    const QPointF sampled = display_.pointer().position;
    return knownPointer(sampled).value_or(fromQt(sampled, primaryTop_));
}

std::optional<Point> AppDelegate::knownPointer(const QPointF &sampled) const
{
    if (overPanel_ || overSensor_)
        return fromQt(lastEventPosition_, primaryTop_);
    if (!display_.pointerFollowsEverywhere())
        return std::nullopt;
    return fromQt(sampled, primaryTop_);
}

void AppDelegate::watchPointer()
{
    hoverDeadline_ = new QTimer(this);
    hoverDeadline_->setSingleShot(true);
    hoverDeadline_->setTimerType(Qt::PreciseTimer);
    connect(hoverDeadline_, &QTimer::timeout, this, [this] { decideHover(display_.pointer()); });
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
    decideHover(display_.pointer());
}

void AppDelegate::armHoverDeadline()
{
    if (!hoverDeadline_)
        return; // not launched: no pointer is watched yet
    if (aside_ != ScreenCover::Aside::none) {
        hoverDeadline_->stop();
        return;
    }
    const bool hovering = !isExpanded_ && hover_.hoverStart();
    const std::optional<double> deadline = hover_.nextDeadline(isExpanded_, hovering ? hoverPrefs().hoverDuration : 0);
    if (!deadline) {
        hoverDeadline_->stop();
        return;
    }
    const double wait = std::max(*deadline - clock_.now(), 0.0);
    hoverDeadline_->start(int(std::ceil(wait * 1000)) + 1);
}

bool AppDelegate::showingTrack() const { return playback_.state().isTrack(); }

bool AppDelegate::isDragging() const { return player_ && player_->bar->isDragging(); }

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
    hoverTimer_ = display_.startHoverTicker(hoverInterval, clock_, [self = QPointer(this)](const Pointer::Sample &sample) {
        if (!self)
            return;
        self->lastHoverDecision_ = self->clock_.now();
        self->decideHover(sample);
    }, hoverHeartbeat_);
    updateHoverInterest();
}

void AppDelegate::decideHover(const Pointer::Sample &sample)
{
    if (aside_ != ScreenCover::Aside::none)
        return; // nothing shows: nothing opens, and nothing hidden is a fault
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
    facts.dragging = isDragging(); // a seek drag keeps the panel open
    facts.showingTrack = showingTrack();
    facts.keyboardOpened = keyboardOpened_;
    facts.buttonHeld = sample.buttons != 0;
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
    if (aside_ != ScreenCover::Aside::none) {
        hoverTimer_->setInterest(SampleNeed::none);
        return;
    }
    SamplingFacts facts;
    facts.overOurWindows = overPanel_ || overSensor_;
    facts.globalPointer = display_.pointerFollowsEverywhere();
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
    const Rect zone = HoverZones::closedZone(geometry_, prefs.strictHover, showingTrack() && prefs.showPill)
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
        const std::optional<Point> pointer = knownPointer(display_.pointer().position);
        if (pointer && HoverMachine::sensorShouldOpen(geometry_, *pointer, isExpanded_))
            expand();
    });
}

} // namespace velmora
