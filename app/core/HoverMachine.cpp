// Hover and leave timing of the panel.
#include "core/HoverMachine.h"

#include "core/HoverZones.h"

namespace velmora {

namespace {
// Times are double seconds: a difference may miss a threshold by rounding alone.
bool reached(double elapsed, double threshold) { return elapsed >= threshold - 1e-9; }
} // namespace

HoverDecision HoverMachine::checkOpen(const NotchGeometry &g, const HoverFacts &facts)
{
    const bool inside = !facts.pointerLost && HoverZones::openZone(g).contains(facts.pointer);
    pointerCame_ = pointerCame_ || inside;
    if (facts.keyboardOpened && !inside && !facts.pinned && !facts.dragging) {
        // A click outside closes at once (a lost pointer's buttons are stale); until the pointer
        // has come, its being away does not.
        if (facts.buttonHeld && !facts.pointerLost) {
            leaveStart_.reset();
            return {HoverAction::collapse, std::nullopt};
        }
        if (!pointerCame_)
            return {};
    }
    if (!facts.pinned && !facts.dragging && !inside) {
        const double now = clock_.now();
        if (!leaveStart_)
            leaveStart_ = now;
        if (reached(now - *leaveStart_, leaveDelay)) {
            leaveStart_.reset();
            return {HoverAction::collapse, std::nullopt};
        }
        return {};
    }
    leaveStart_.reset();
    return {};
}

HoverDecision HoverMachine::checkClosed(const NotchGeometry &g, const HoverFacts &facts, const HoverPrefs &prefs)
{
    const bool pillShown = facts.showingTrack && prefs.showPill;
    const bool inside =
        !facts.pointerLost && HoverZones::closedZone(g, prefs.strictHover, pillShown).contains(facts.pointer);
    if (!inside) {
        hoverStart_.reset();
        return {HoverAction::none, false};
    }
    const double now = clock_.now();
    if (!hoverStart_)
        hoverStart_ = now;
    if (reached(now - *hoverStart_, prefs.hoverDuration)) {
        hoverStart_.reset();
        return {HoverAction::expand, true};
    }
    return {HoverAction::none, true};
}

std::optional<double> HoverMachine::nextDeadline(bool isExpanded, double hoverDuration) const
{
    // Only the time the next check looks at counts: a check resolves its own time once it is
    // due, while a time of the other state would stay due for good.
    if (isExpanded)
        return leaveStart_ ? std::optional(*leaveStart_ + leaveDelay) : std::nullopt;
    return hoverStart_ ? std::optional(*hoverStart_ + hoverDuration) : std::nullopt;
}

SampleNeed HoverMachine::sampleNeed(const SamplingFacts &f)
{
    if (f.overOurWindows || !f.globalPointer)
        return SampleNeed::none; // the windows' own events tell, or no sample could
    if (f.isExpanded)
        return f.pinned ? SampleNeed::none : SampleNeed::every; // pinned: no position closes it
    return f.pillHovered || f.decisionPending ? SampleNeed::every : SampleNeed::inZone;
}

bool HoverMachine::sensorShouldOpen(const NotchGeometry &g, Point pointer, bool isExpanded)
{
    return !isExpanded && HoverZones::behindNotchZone(g).contains(pointer);
}

} // namespace velmora
