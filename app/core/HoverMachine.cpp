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

std::optional<double> HoverMachine::nextDeadline(double hoverDuration) const
{
    if (leaveStart_)
        return *leaveStart_ + leaveDelay;
    if (hoverStart_)
        return *hoverStart_ + hoverDuration;
    return std::nullopt;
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
