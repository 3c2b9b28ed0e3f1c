// The stuck-state repair and the open panel's visibility check.
#include "core/PanelRepair.h"

#include <cmath>

#include "core/HoverZones.h"

namespace velmora {

bool PanelRepair::repairIfStuck(const NotchGeometry &g, const RepairFacts &facts)
{
    // Without strict hover the pointer never counts as behind the notch, which switches this
    // repair off and clears its timer.
    const bool behind = facts.strictHover && HoverZones::behindNotchZone(g).contains(facts.pointer);
    if (!behind) {
        behindSince_.reset();
        return false;
    }
    const double now = clock_.now();
    if (!behindSince_) {
        behindSince_ = now;
        return false;
    }
    // With a hover delay of 0.15 the pointer must stay for more than 0.45 seconds; leaving the
    // zone at any check starts the count again.
    if (!(now - *behindSince_ > facts.hoverDuration + repairMargin))
        return false;
    // A panel that is closed or not ordered in skips both health tests and is repaired at once.
    // When a test below returns early the timer keeps running, so a panel still at the wrong
    // height after settleTime is repaired at the next check.
    if (facts.isExpanded && facts.panelOrderedIn) {
        // An open panel at full height is healthy; a young one may still be animating there.
        if (now - facts.openedAt < settleTime)
            return false;
        if (std::abs(facts.panelHeight - g.fullFrame.height) < heightTolerance)
            return false;
    }
    behindSince_.reset();
    return true;
}

VisibilityAction PanelRepair::checkOpenPanel(bool onScreen, double openedAt)
{
    if (onScreen) {
        hiddenSince_.reset();
        return VisibilityAction::none;
    }
    const double now = clock_.now();
    if (!hiddenSince_)
        hiddenSince_ = now;
    // The panel's own age is tested too, since hiddenSince_ can survive from an earlier opening
    // and would otherwise reset a panel that has just opened.
    if (now - *hiddenSince_ > hiddenLimit && now - openedAt > hiddenLimit) {
        hiddenSince_.reset();
        return VisibilityAction::reset;
    }
    if (now - openedAt > refrontAfterOpen && now - lastRefront_ > refrontInterval) {
        lastRefront_ = now;
        return VisibilityAction::refront;
    }
    return VisibilityAction::none;
}

bool PanelRepair::dragIsStuck(bool dragging, unsigned pressedButtons)
{
    // Any check with a button held or no drag sets the count back to 0.
    releasedChecks_ = dragging && pressedButtons == 0 ? releasedChecks_ + 1 : 0;
    return releasedChecks_ >= 2;
}

} // namespace velmora
