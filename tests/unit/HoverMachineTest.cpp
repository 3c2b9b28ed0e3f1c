// The open/close decisions, stepped with a manual clock over the 1512 x 982 screen without a
// notch: the hover table row by row, then the paths a user takes (brushing the menu bar,
// hovering the pill, leaving and coming back).
#include <gtest/gtest.h>

#include <vector>

#include "NoNotchScreen.h"

#include "core/HoverMachine.h"
#include "core/HoverZones.h"

using namespace velmora;

namespace {
const NotchGeometry &geometry = test::noNotchGeometry();

// behindNotchRect is (656, 978, 200, 4), notchRect (632, 958, 248, 24), pillFrame
// (624, 958, 264, 24), fullFrame (516, 846, 480, 136).
constexpr Point inStrip{756, 982};      // pushed against the top edge
constexpr Point onMenuBar{756, 970};    // below the strip
constexpr Point onPillWing{628, 970};   // over the pill, outside the notch rectangle
constexpr Point onNotch{640, 970};      // inside the notch rectangle
constexpr Point tenBelow{756, 836};     // 10 pt below the open panel
constexpr Point twentyBelow{756, 826};  // 20 pt below it
constexpr Point farAway{100, 400};

struct Checker {
    ManualClock clock;
    HoverMachine machine{clock};
    HoverFacts facts;
    HoverPrefs prefs;

    HoverDecision at(Point p)
    {
        facts.pointer = p;
        return machine.check(geometry, facts, prefs);
    }
};
} // namespace

TEST(HoverMachine, StateTable)
{
    struct Row {
        const char *name;
        bool expanded, pinned, dragging;
        std::optional<Point> before;  // a check 0 s into the row (sets the start time)
        double elapsed;               // then the clock moves on by this much
        Point pointer;
        double hoverDuration;
        HoverAction action;
        bool hoverStartSet, leaveStartSet;
        std::optional<bool> pillHovered;
    };
    const Row rows[] = {
        {"closed, outside", false, false, false, inStrip, 0.05, farAway, 0.15, HoverAction::none, false, false, false},
        {"closed, inside, first check", false, false, false, std::nullopt, 0, inStrip, 0.15, HoverAction::none, true, false, true},
        {"closed, inside, first check, no delay", false, false, false, std::nullopt, 0, inStrip, 0, HoverAction::expand, false, false, true},
        {"closed, inside, not long enough", false, false, false, inStrip, 0.1, inStrip, 0.15, HoverAction::none, true, false, true},
        {"closed, inside, long enough", false, false, false, inStrip, 0.15, inStrip, 0.15, HoverAction::expand, false, false, true},
        {"open, pinned, outside", true, true, false, twentyBelow, 1, farAway, 0.15, HoverAction::none, false, false, std::nullopt},
        {"open, dragging, outside", true, false, true, twentyBelow, 1, farAway, 0.15, HoverAction::none, false, false, std::nullopt},
        {"open, inside after leaving", true, false, false, twentyBelow, 0.2, tenBelow, 0.15, HoverAction::none, false, false, std::nullopt},
        {"open, outside, first check", true, false, false, std::nullopt, 0, twentyBelow, 0.15, HoverAction::none, false, true, std::nullopt},
        {"open, outside, not long enough", true, false, false, twentyBelow, 0.29, twentyBelow, 0.15, HoverAction::none, false, true, std::nullopt},
        {"open, outside, long enough", true, false, false, twentyBelow, 0.3, twentyBelow, 0.15, HoverAction::collapse, false, false, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Checker c;
        c.prefs.hoverDuration = row.hoverDuration;
        c.facts.isExpanded = row.expanded;
        if (row.before) {
            // The start time is set by an unpinned, undragged check.
            c.at(*row.before);
        }
        c.facts.pinned = row.pinned;
        c.facts.dragging = row.dragging;
        c.clock.advance(row.elapsed);
        const HoverDecision d = c.at(row.pointer);
        EXPECT_EQ(d.action, row.action);
        EXPECT_EQ(c.machine.hoverStart().has_value(), row.hoverStartSet);
        EXPECT_EQ(c.machine.leaveStart().has_value(), row.leaveStartSet);
        EXPECT_EQ(d.pillHovered, row.pillHovered);
    }
}

TEST(HoverMachine, StrictHoverIgnoresTheMenuBarAndBriefVisits)
{
    Checker c;
    // Brushed along the menu bar across the notch for a second: never opens.
    for (double x = 560; x <= 960; x += 10) {
        EXPECT_EQ(c.at({x, onMenuBar.y}).action, HoverAction::none) << x;
        c.clock.advance(0.03);
    }
    // Into the strip for 0.1 s and out again: no open, the hover time is forgotten.
    c.at(inStrip);
    c.clock.advance(0.1);
    EXPECT_EQ(c.at(inStrip).action, HoverAction::none);
    c.at(onMenuBar);
    EXPECT_FALSE(c.machine.hoverStart());
    // Back in: the 0.15 s start from zero.
    c.clock.advance(0.1);
    c.at(inStrip);
    c.clock.advance(0.1);
    EXPECT_EQ(c.at(inStrip).action, HoverAction::none);
    c.clock.advance(0.05);
    EXPECT_EQ(c.at(inStrip).action, HoverAction::expand);
}

TEST(HoverMachine, LooseHoverOpensOverThePillOnlyWithATrackAndThePill)
{
    struct Row { const char *name; bool track, showPill; Point pointer; bool opens; };
    const Row rows[] = {
        {"pill wing, track, pill on", true, true, onPillWing, true},
        {"pill wing, no track", false, true, onPillWing, false},
        {"pill wing, pill off", true, false, onPillWing, false},
        {"notch, no track", false, true, onNotch, true},
        {"menu bar beside the pill", true, true, {600, 970}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Checker c;
        c.prefs.strictHover = false;
        c.prefs.showPill = row.showPill;
        c.facts.showingTrack = row.track;
        c.at(row.pointer);
        c.clock.advance(0.15);
        EXPECT_EQ(c.at(row.pointer).action == HoverAction::expand, row.opens);
    }
}

TEST(HoverMachine, OpenPanelKeepsAMarginAndRestartsTheLeaveTime)
{
    Checker c;
    c.facts.isExpanded = true;
    // 10 pt below the panel is inside the 16 pt margin: open for as long as it stays.
    for (int i = 0; i < 40; ++i, c.clock.advance(0.03))
        EXPECT_EQ(c.at(tenBelow).action, HoverAction::none);
    // 20 pt below for 0.2 s, then back inside: stays open.
    c.at(twentyBelow);
    c.clock.advance(0.2);
    EXPECT_EQ(c.at(twentyBelow).action, HoverAction::none);
    c.at(tenBelow);
    // Out again: the leave time restarts from zero.
    c.clock.advance(0.05);
    c.at(twentyBelow);
    c.clock.advance(0.25);
    EXPECT_EQ(c.at(twentyBelow).action, HoverAction::none);
    c.clock.advance(0.05);
    EXPECT_EQ(c.at(twentyBelow).action, HoverAction::collapse);
}

TEST(HoverMachine, LongerHoverDuration)
{
    Checker c;
    c.prefs.hoverDuration = 0.5;
    c.at(inStrip);
    c.clock.advance(0.45);
    EXPECT_EQ(c.at(inStrip).action, HoverAction::none);
    c.clock.advance(0.05);
    EXPECT_EQ(c.at(inStrip).action, HoverAction::expand);
}

TEST(HoverMachine, ExpandForgetsAnOldLeaveTime)
{
    Checker c;
    c.facts.isExpanded = true;
    c.at(twentyBelow);
    ASSERT_TRUE(c.machine.leaveStart());
    c.machine.panelExpanded();
    EXPECT_FALSE(c.machine.leaveStart());
}

TEST(HoverMachine, ALostPointerCountsAsOutsideWhateverItsLastPositionSays)
{
    // XWayland keeps the last position once the pointer leaves for a Wayland window: the panel
    // must close, and the closed panel must not open, though that position lies inside a zone.
    struct Row {
        const char *name;
        bool expanded, pinned, dragging;
        Point lastPosition;
        HoverAction after; // the decision 0.3 s after the pointer was lost
    };
    const Row rows[] = {
        {"open, left over the play button", true, false, false, {700, 900}, HoverAction::collapse},
        {"open, left through the strip", true, false, false, inStrip, HoverAction::collapse},
        {"open and pinned", true, true, false, {700, 900}, HoverAction::none},
        {"open, a seek drag held", true, false, true, {700, 900}, HoverAction::none},
        {"closed, left from the strip", false, false, false, inStrip, HoverAction::none},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Checker c;
        c.facts.isExpanded = row.expanded;
        c.facts.pinned = row.pinned;
        c.facts.dragging = row.dragging;
        c.facts.pointerLost = true;
        const HoverDecision first = c.at(row.lastPosition);
        EXPECT_EQ(first.action, HoverAction::none);
        EXPECT_FALSE(c.machine.hoverStart());
        if (!row.expanded) {
            EXPECT_EQ(first.pillHovered, false);
        }
        c.clock.advance(HoverMachine::leaveDelay);
        EXPECT_EQ(c.at(row.lastPosition).action, row.after);
    }
}

TEST(HoverMachine, AKeyboardOpenedPanelStaysUntilAClickOutsideOrThePointersVisitEnds)
{
    constexpr Point overPlay{700, 900};
    struct Step {
        Point pointer;
        double after = 0; // seconds since the previous check
        bool held = false;
        bool lost = false;
        bool retaken = false; // the keyboard takes the open panel again before this check
    };
    struct Row {
        const char *name;
        bool keyboard, pinned;
        std::vector<Step> path;
        HoverAction last; // the decision at the path's last check
    };
    const Row rows[] = {
        {"the pointer far away, for long", true, false, {{farAway}, {farAway, 5}}, HoverAction::none},
        {"the pointer lost, for long", true, false, {{overPlay, 0, false, true}, {overPlay, 5, false, true}}, HoverAction::none},
        {"a click outside closes at once", true, false, {{farAway}, {farAway, 0.01, true}}, HoverAction::collapse},
        {"a lost pointer's stale button closes nothing", true, false, {{farAway, 0, true, true}, {farAway, 1, true, true}}, HoverAction::none},
        {"a click inside closes nothing", true, false, {{overPlay, 0, true}, {overPlay, 1, true}}, HoverAction::none},
        {"came in, then left for the leave time", true, false, {{overPlay}, {farAway, 1}, {farAway, 0.3}}, HoverAction::collapse},
        {"came in, then left for less", true, false, {{overPlay}, {farAway, 1}, {farAway, 0.29}}, HoverAction::none},
        {"came in, then lost", true, false, {{overPlay}, {overPlay, 1, false, true}, {overPlay, 0.3, false, true}}, HoverAction::collapse},
        {"came in, retaken, then away", true, false, {{overPlay}, {farAway, 0, false, false, true}, {farAway, 1}}, HoverAction::none},
        {"pinned: a click outside closes nothing", true, true, {{farAway}, {farAway, 1, true}}, HoverAction::none},
        {"opened by the pointer: away closes as usual", false, false, {{farAway}, {farAway, 0.3}}, HoverAction::collapse},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Checker c;
        c.facts.isExpanded = true;
        c.facts.keyboardOpened = row.keyboard;
        c.facts.pinned = row.pinned;
        c.machine.panelExpanded();
        HoverDecision d;
        for (const Step &step : row.path) {
            if (step.retaken)
                c.machine.panelExpanded();
            c.clock.advance(step.after);
            c.facts.buttonHeld = step.held;
            c.facts.pointerLost = step.lost;
            d = c.at(step.pointer);
        }
        EXPECT_EQ(d.action, row.last);
    }
}

TEST(HoverMachine, NextDeadlineIsTheEndOfTheRunningHoverOrLeaveTime)
{
    Checker c;
    EXPECT_FALSE(c.machine.nextDeadline(false, 0.15)); // nothing running
    c.clock.advance(2);
    const double entered = c.clock.now();
    c.at(inStrip);
    ASSERT_TRUE(c.machine.nextDeadline(false, 0.15));
    EXPECT_DOUBLE_EQ(*c.machine.nextDeadline(false, 0.15), entered + 0.15);
    // A check at that moment, with nothing moved, opens.
    c.clock.advance(0.15);
    EXPECT_EQ(c.at(inStrip).action, HoverAction::expand);
    EXPECT_FALSE(c.machine.nextDeadline(false, 0.15));

    c.facts.isExpanded = true;
    c.machine.panelExpanded();
    c.at(twentyBelow);
    ASSERT_TRUE(c.machine.nextDeadline(true, 0.15));
    EXPECT_DOUBLE_EQ(*c.machine.nextDeadline(true, 0.15), entered + 0.15 + HoverMachine::leaveDelay);
    c.clock.advance(HoverMachine::leaveDelay);
    EXPECT_EQ(c.at(twentyBelow).action, HoverAction::collapse);
    EXPECT_FALSE(c.machine.nextDeadline(true, 0.15));
}

TEST(HoverMachine, ATimeOfTheOtherStateIsNoDeadline)
{
    // Opened by another way (the sensor) while a hover time ran, or closed by another way (a
    // reset) while a leave time ran: the check of the new state never resolves the old time,
    // so a deadline from it would be due for good and the controller would check without end.
    Checker opened;
    opened.at(inStrip);
    ASSERT_TRUE(opened.machine.hoverStart());
    opened.clock.advance(1);
    EXPECT_FALSE(opened.machine.nextDeadline(true, 0.15));
    opened.machine.panelExpanded();
    EXPECT_FALSE(opened.machine.hoverStart());

    Checker closed;
    closed.facts.isExpanded = true;
    closed.at(twentyBelow);
    ASSERT_TRUE(closed.machine.leaveStart());
    closed.clock.advance(1);
    EXPECT_FALSE(closed.machine.nextDeadline(false, 0.15));
}

TEST(HoverMachine, SamplesAreNeededOnlyWhereNoEventTells)
{
    struct Row {
        const char *name;
        bool over, global, expanded, pinned, pillHovered, pending;
        SampleNeed need;
    };
    const Row rows[] = {
        {"X11, closed, idle", false, true, false, false, false, false, SampleNeed::inZone},
        {"X11, closed, hover time running", false, true, false, false, false, true, SampleNeed::every},
        {"X11, closed, pill hovered", false, true, false, false, true, false, SampleNeed::every},
        {"X11, open, pointer elsewhere", false, true, true, false, false, false, SampleNeed::every},
        {"X11, open and pinned, pointer elsewhere", false, true, true, true, false, false, SampleNeed::none},
        {"X11, open, pointer over the panel", true, true, true, false, false, false, SampleNeed::none},
        {"X11, closed, pointer over the sensor, hover time running", true, true, false, false, false, true, SampleNeed::none},
        {"XWayland, open, pointer gone", false, false, true, false, false, true, SampleNeed::none},
        {"XWayland, closed", false, false, false, false, false, false, SampleNeed::none},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SamplingFacts f;
        f.overOurWindows = row.over;
        f.globalPointer = row.global;
        f.isExpanded = row.expanded;
        f.pinned = row.pinned;
        f.pillHovered = row.pillHovered;
        f.decisionPending = row.pending;
        EXPECT_EQ(HoverMachine::sampleNeed(f), row.need);
    }
}

TEST(HoverMachine, SensorOpensOnlyWhileClosedAndBehindTheNotch)
{
    EXPECT_TRUE(HoverMachine::sensorShouldOpen(geometry, inStrip, false));
    EXPECT_FALSE(HoverMachine::sensorShouldOpen(geometry, inStrip, true));
    EXPECT_FALSE(HoverMachine::sensorShouldOpen(geometry, onMenuBar, false));
}

TEST(HoverZones, HalfOpenEdgesAndTheStripAboveTheScreen)
{
    const Rect strict = HoverZones::closedZone(geometry, true, false);
    EXPECT_EQ(strict, (Rect{656, 978, 200, 44}));
    EXPECT_TRUE(strict.contains({656, 978}));     // minimum edges in
    EXPECT_FALSE(strict.contains({856, 980}));    // maximum x out
    EXPECT_FALSE(strict.contains({700, 1022}));   // maximum y out
    EXPECT_TRUE(strict.contains({700, 1021.9}));  // the pointer pressed above the top still counts
    EXPECT_FALSE(strict.contains({700, 977.9}));

    EXPECT_EQ(HoverZones::closedZone(geometry, false, true), (Rect{624, 958, 264, 64}));
    EXPECT_EQ(HoverZones::closedZone(geometry, false, false), (Rect{632, 958, 248, 64}));
    EXPECT_EQ(HoverZones::openZone(geometry), (Rect{500, 830, 512, 208}));
}
