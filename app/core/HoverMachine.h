// The open/close decisions of the panel: fed the pointer, the time and the panel's facts at each
// check, it keeps the hover and leave times and says whether to open or close. Never touches a
// window, a timer or the preferences store; the controller carries out what it returns.
#pragma once
#include <optional>

#include "base/Clock.h"
#include "core/NotchGeometry.h"

namespace velmora {

// The hover preferences a check needs.
struct HoverPrefs {
    bool strictHover = true;
    bool showPill = true;
    double hoverDuration = 0.15;  // seconds the pointer must stay in the closed zone
};

// What the controller knows at a check.
struct HoverFacts {
    Point pointer;
    bool isExpanded = false;
    bool pinned = false;
    bool dragging = false;       // the progress bar is being dragged
    bool showingTrack = false;   // the current state is a track
};

enum class HoverAction { none, expand, collapse };

struct HoverDecision {
    HoverAction action = HoverAction::none;
    // Closed panel only: whether the pointer is over the closed zone (reported on every check).
    std::optional<bool> pillHovered;
};

class HoverMachine {
public:
    static constexpr double leaveDelay = 0.3; // seconds outside the open zone before closing

    explicit HoverMachine(const Clock &clock) : clock_(clock) {}

    // One hover decision.
    HoverDecision check(const NotchGeometry &g, const HoverFacts &facts, const HoverPrefs &prefs)
    {
        return facts.isExpanded ? checkOpen(g, facts) : checkClosed(g, facts, prefs);
    }

    // The sensor's delayed open: open when the panel is still closed and the pointer is still
    // behind the notch, whatever strict hover says.
    static bool sensorShouldOpen(const NotchGeometry &g, Point pointer, bool isExpanded);

    // The panel was opened (by any path): the leave time starts afresh.
    void panelExpanded() { leaveStart_.reset(); }

    std::optional<double> hoverStart() const { return hoverStart_; }
    std::optional<double> leaveStart() const { return leaveStart_; }

private:
    HoverDecision checkOpen(const NotchGeometry &g, const HoverFacts &facts);
    HoverDecision checkClosed(const NotchGeometry &g, const HoverFacts &facts, const HoverPrefs &prefs);

    const Clock &clock_;
    std::optional<double> hoverStart_;
    std::optional<double> leaveStart_;
};

} // namespace velmora
