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
    // The pointer left our windows for a place no reading can follow (XWayland: the last position
    // stays where it left): it counts as outside every zone, whatever `pointer` says.
    bool pointerLost = false;
    bool isExpanded = false;
    bool pinned = false;
    bool dragging = false;       // the progress bar is being dragged
    bool showingTrack = false;   // the current state is a track
    // Opened by `velmora --panel` and holding the keyboard: it stays open with the pointer away
    // until the pointer has come into it (then leaving closes it as usual) or a button is pressed
    // outside it.
    bool keyboardOpened = false;
    bool buttonHeld = false;     // a pointer button is held (where the display can tell)
};

enum class HoverAction { none, expand, collapse };

// Which pointer samples a decision still needs: none (events tell, or nothing could; only the
// heartbeat), those inside the closed zone, or every one.
enum class SampleNeed { none, inZone, every };

// What decides the sample need.
struct SamplingFacts {
    bool overOurWindows = false;  // the last pointer event was an enter or a motion on one of our windows
    bool globalPointer = true;    // a sample places the pointer anywhere on the screen (X11, not XWayland)
    bool isExpanded = false;
    bool pinned = false;
    bool pillHovered = false;
    bool decisionPending = false; // a hover or leave time, or a repair, is running
};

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

    // When a check can next change the decision with the pointer held still: the end of the
    // running leave time while open, of the running hover time while closed, if any. Events drive
    // checks only when something moves, so the controller arms a check for this moment.
    std::optional<double> nextDeadline(bool isExpanded, double hoverDuration) const;

    static SampleNeed sampleNeed(const SamplingFacts &facts);

    // The panel was opened (by any path), or took the keyboard: the leave time starts afresh, a
    // hover time left running by another way of opening is over, and the pointer has yet to come.
    void panelExpanded()
    {
        leaveStart_.reset();
        hoverStart_.reset();
        pointerCame_ = false;
    }

    std::optional<double> hoverStart() const { return hoverStart_; }
    std::optional<double> leaveStart() const { return leaveStart_; }

private:
    HoverDecision checkOpen(const NotchGeometry &g, const HoverFacts &facts);
    HoverDecision checkClosed(const NotchGeometry &g, const HoverFacts &facts, const HoverPrefs &prefs);

    const Clock &clock_;
    std::optional<double> hoverStart_;
    std::optional<double> leaveStart_;
    bool pointerCame_ = false; // the pointer has been in the open zone since the panel opened
};

} // namespace velmora
