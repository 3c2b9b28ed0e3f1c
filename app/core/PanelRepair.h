// The self-repair rules around the hover machine: a pointer held behind the notch without a
// healthy open panel, a progress-bar drag whose release was lost, and an open panel that is not
// on screen. Fed the pointer, the time and the panel's facts at each hover check, it keeps
// `behindSince`, `hiddenSince` and `lastRefront` and says what to do. Never touches a window.
#pragma once
#include <optional>

#include "base/Clock.h"
#include "core/NotchGeometry.h"

namespace velmora {

// What the controller knows at a check, for the stuck-state repair.
struct RepairFacts {
    Point pointer;
    bool strictHover = true;
    double hoverDuration = 0.15;
    bool isExpanded = false;
    bool panelOrderedIn = false; // the panel window is shown (not necessarily visible)
    double panelHeight = 0;      // its current height, points
    double openedAt = -1e9;
};

enum class VisibilityAction {
    none,
    refront, // bring the panel back to the front of this screen
    reset,   // close it without animation and unpin, so the next hover opens it afresh
};

class PanelRepair {
public:
    static constexpr double repairMargin = 0.3;      // beyond the hover delay before repairing
    static constexpr double settleTime = 2.0;        // a younger open panel is still animating
    static constexpr double heightTolerance = 2.0;   // points off the full height that count as full
    static constexpr double hiddenLimit = 1.5;       // hidden (and open) this long: reset
    static constexpr double refrontAfterOpen = 0.5;  // no re-front before the open is this old
    static constexpr double refrontInterval = 0.7;   // at most one re-front this often

    explicit PanelRepair(const Clock &clock) : clock_(clock) {}

    // The stuck-state repair, first in every hover check. True when the panel must be reset and
    // opened afresh now (`behindSince` is then cleared).
    bool repairIfStuck(const NotchGeometry &g, const RepairFacts &facts);

    // A drag the bar still believes in while no mouse button is held, on two hover checks in a
    // row: its release was lost. One is not enough: the pointer is sampled off the main thread,
    // so a quick click's sample can show the button up before the bar has seen the release.
    bool dragIsStuck(bool dragging, unsigned pressedButtons);

    // The open panel's visibility check; call only while the panel is open.
    VisibilityAction checkOpenPanel(bool onScreen, double openedAt);

    std::optional<double> behindSince() const { return behindSince_; }
    std::optional<double> hiddenSince() const { return hiddenSince_; }
    double lastRefront() const { return lastRefront_; }

private:
    const Clock &clock_;
    std::optional<double> behindSince_;
    std::optional<double> hiddenSince_;
    int releasedChecks_ = 0; // hover checks in a row that saw a drag with no button held
    double lastRefront_ = -1e9; // the distant past
};

} // namespace velmora
