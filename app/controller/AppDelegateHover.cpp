// AppDelegate: the hover timer, the hover check that feeds the hover machine and carries out its
// decision, the sensor's delayed open, and the open and close transitions with their animations.
#include "controller/AppDelegate.h"

#include "core/Prefs.h"
#include "core/ScreenCoordinates.h"
#include "platform/Pointer.h"
#include "views/Fade.h"
#include "views/NotchPanel.h"
#include "views/RootView.h"

namespace velmora {

namespace {
constexpr int hoverInterval = 30; // ms
} // namespace

Point AppDelegate::pointerLocation() const { return fromQt(Pointer::sample().position, primaryTop_); }

HoverPrefs AppDelegate::hoverPrefs() const
{
    return {Prefs::boolValue(Prefs::strictHover), Prefs::boolValue(Prefs::showPill),
            Prefs::doubleValue(Prefs::hoverDuration)};
}

void AppDelegate::startHoverTimer()
{
    delete hoverTimer_;
    hoverTimer_ = nullptr;
    if (qEnvironmentVariable("VELMORA_TEST_NOTIMER") == QLatin1String("1"))
        return;
    hoverTimer_ = new QTimer(this);
    hoverTimer_->setTimerType(Qt::PreciseTimer);
    hoverTimer_->setInterval(hoverInterval);
    connect(hoverTimer_, &QTimer::timeout, this, [this] { checkHover(true); });
    hoverTimer_->start();
}

void AppDelegate::checkHover(bool fromTimer)
{
    if (fromTimer)
        lastHoverCheck = clock_.now();
    const Point pointer = pointerLocation();
    HoverFacts facts;
    facts.pointer = pointer;
    facts.isExpanded = isExpanded;
    facts.pinned = pinned;
    facts.showingTrack = state.isTrack();
    // The open decision needs no preferences: read them only while closed.
    const HoverDecision decision = hover.check(geometry, facts, isExpanded ? HoverPrefs{} : hoverPrefs());
    if (decision.pillHovered)
        setPillHovered(*decision.pillHovered);
    if (decision.action == HoverAction::expand)
        expand();
    else if (decision.action == HoverAction::collapse)
        collapse();
}

void AppDelegate::sensorEntered()
{
    if (isExpanded)
        return;
    const double delay = std::max(Prefs::doubleValue(Prefs::hoverDuration), 0.0);
    QTimer::singleShot(int(delay * 1000), this, [this] {
        if (HoverMachine::sensorShouldOpen(geometry, pointerLocation(), isExpanded))
            expand();
    });
}

void AppDelegate::expand()
{
    if (isExpanded || !panel)
        return;
    isExpanded = true;
    openedAt = clock_.now();
    pillHovered = false;
    hover.panelExpanded();
    render();
    schedulePoll(0);

    if (!panel->isVisible()) {
        panel->setFrame(geometry.pillFrame);
        panel->setWindowOpacity(1);
    }
    panel->orderFront();
    panel->animateFrame(geometry.fullFrame, 0.4, panelCurve());
    animateProperty(root->pillOpacity(), "opacity", 0, 0.12);
    applyGlass(true);
    QTimer::singleShot(120, this, [this] {
        if (isExpanded)
            animateProperty(root->playerOpacity(), "opacity", 1, 0.28, QEasingCurve::OutCubic);
    });
}

void AppDelegate::collapse()
{
    if (!isExpanded || !panel)
        return;
    isExpanded = false;
    const double closeDuration = Prefs::doubleValue(Prefs::closeDuration);
    if (panelMode == PanelMode::stack) {
        // Let the sources choose the player again once the panel has closed.
        panelMode = PanelMode::player;
        QTimer::singleShot(int((closeDuration + 0.05) * 1000), this, [this] {
            if (!isExpanded)
                poll();
        });
    }
    const bool keepPill = pillStays();
    applyGlass(true);
    panel->animateFrame(geometry.pillFrame, closeDuration, panelCurve(), [this] {
        if (!isExpanded && !pillStays())
            panel->orderOut();
    });
    animateProperty(root->playerOpacity(), "opacity", 0, closeDuration, panelCurve());
    animateProperty(root->pillOpacity(), "opacity", keepPill ? 1 : 0, closeDuration, panelCurve());
}

} // namespace velmora
