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
    if (!facts.pinned && !facts.dragging && !HoverZones::openZone(g).contains(facts.pointer)) {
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
    const bool inside = HoverZones::closedZone(g, prefs.strictHover, pillShown).contains(facts.pointer);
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

bool HoverMachine::sensorShouldOpen(const NotchGeometry &g, Point pointer, bool isExpanded)
{
    return !isExpanded && HoverZones::behindNotchZone(g).contains(pointer);
}

} // namespace velmora
