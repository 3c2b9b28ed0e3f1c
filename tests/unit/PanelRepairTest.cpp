// The self-repair rules over a manual clock on the 1512 x 982 screen without a notch: the
// stuck-state repair, the open panel's visibility check (re-front at most every 0.7 s, reset
// after 1.5 s hidden and 1.5 s open, an old hidden time counting after a reopen), the stuck
// drag, the watchdog's rule, and the covering-window report.
#include <gtest/gtest.h>
#include <vector>

#include "NoNotchScreen.h"

#include "core/CoveringWindows.h"
#include "core/PanelRepair.h"
#include "core/Watchdog.h"

using namespace velmora;

namespace {
const NotchGeometry &geometry = test::noNotchGeometry();

// behindNotchRect is (656, 978, 200, 4); fullFrame (516, 846, 480, 136).
constexpr Point inStrip{756, 982};
constexpr Point aboveTheScreen{756, 1010}; // pressed against the top edge, inside the 40 pt
constexpr Point onMenuBar{756, 970};

struct Repairer {
    ManualClock clock;
    PanelRepair repair{clock};
    RepairFacts facts;

    bool at(Point p)
    {
        facts.pointer = p;
        return repair.repairIfStuck(geometry, facts);
    }
};
} // namespace

TEST(PanelRepair, StuckStateTable)
{
    // The pointer is behind the notch at 0 s and checked again after `held` seconds.
    struct Row {
        const char *name;
        double held;
        bool strictHover;
        bool expanded, orderedIn;
        double openedAgo; // at the second check
        double height;
        bool repairs;
    };
    const double full = geometry.fullFrame.height;
    const Row rows[] = {
        {"closed, not yet past hover delay + 0.3", 0.44, true, false, false, 10, 0, false},
        {"closed, just past it", 0.46, true, false, false, 10, 0, true},
        {"strict hover off: never", 5, false, false, false, 10, 0, false},
        {"open at full height: healthy", 5, true, true, true, 10, full, false},
        {"open, 1 pt short: healthy", 5, true, true, true, 10, full - 1, false},
        {"open, stuck at the pill's height", 5, true, true, true, 10, 24, true},
        {"open, stuck height but opened 1.9 s ago", 5, true, true, true, 1.9, 24, false},
        {"open in name only, window ordered out", 5, true, true, false, 0.1, 0, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Repairer r;
        r.facts.strictHover = row.strictHover;
        EXPECT_FALSE(r.at(inStrip)); // the first check only notes the time
        r.clock.advance(row.held);
        r.facts.isExpanded = row.expanded;
        r.facts.panelOrderedIn = row.orderedIn;
        r.facts.openedAt = r.clock.now() - row.openedAgo;
        r.facts.panelHeight = row.height;
        EXPECT_EQ(r.at(aboveTheScreen), row.repairs);
        // A repair starts the wait afresh; otherwise the time is kept while the pointer stays.
        EXPECT_EQ(r.repair.behindSince().has_value(), row.strictHover && !row.repairs);
    }
}

TEST(PanelRepair, LeavingTheStripForgetsTheTimeAndRepairsHappenOncePerWait)
{
    Repairer r;
    r.at(inStrip);
    r.clock.advance(0.4);
    EXPECT_FALSE(r.at(onMenuBar));
    EXPECT_FALSE(r.repair.behindSince());
    EXPECT_FALSE(r.at(inStrip)); // back: a new wait from zero
    r.clock.advance(0.4);
    EXPECT_FALSE(r.at(inStrip));
    r.clock.advance(0.1);
    EXPECT_TRUE(r.at(inStrip));
    r.clock.advance(0.03);
    EXPECT_FALSE(r.at(inStrip)); // the next check only notes the time again
}

TEST(PanelRepair, HiddenOpenPanelIsReFrontedAtMostEvery0_7SAndResetAfter1_5S)
{
    ManualClock clock(1024); // steps of 1/8 s stay exact
    PanelRepair repair(clock);
    const double openedAt = clock.now();
    // Covered right after the open; checked every 0.125 s.
    std::vector<std::pair<double, VisibilityAction>> actions;
    for (int i = 1; i <= 40; ++i) {
        clock.set(openedAt + 0.125 * i);
        const VisibilityAction a = repair.checkOpenPanel(false, openedAt);
        if (a != VisibilityAction::none)
            actions.emplace_back(0.125 * i, a);
        if (a == VisibilityAction::reset)
            break;
    }
    // First found hidden at 0.125 s; re-fronts at 0.625 s (past 0.5 s) and 1.375 s (more than
    // 0.7 s later), the reset once hidden for more than 1.5 s (at 1.75 s; the open is older too).
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0], std::make_pair(0.625, VisibilityAction::refront));
    EXPECT_EQ(actions[1], std::make_pair(1.375, VisibilityAction::refront));
    EXPECT_EQ(actions[2], std::make_pair(1.75, VisibilityAction::reset));
    EXPECT_FALSE(repair.hiddenSince());
}

TEST(PanelRepair, VisibilityTable)
{
    struct Row {
        const char *name;
        std::optional<double> hiddenFor; // a hidden check this long before, if any
        double openedAgo, refrontAgo;
        bool onScreen;
        VisibilityAction action;
        bool hiddenSinceAfter;
    };
    const Row rows[] = {
        {"visible: clears the hidden time", 1.0, 5, 100, true, VisibilityAction::none, false},
        {"hidden, first seen, open 0.4 s", std::nullopt, 0.4, 100, false, VisibilityAction::none, true},
        {"hidden, first seen, open 0.6 s", std::nullopt, 0.6, 100, false, VisibilityAction::refront, true},
        {"hidden, re-fronted 0.5 s ago", 0.5, 5, 0.5, false, VisibilityAction::none, true},
        {"hidden 1.6 s but open only 1.4 s", 1.6, 1.4, 0.5, false, VisibilityAction::none, true},
        {"hidden 1.6 s, open 1.6 s", 1.6, 1.6, 0.5, false, VisibilityAction::reset, false},
        {"hidden exactly 1.5 s: not yet", 1.5, 5, 0.5, false, VisibilityAction::none, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ManualClock clock;
        PanelRepair repair(clock);
        const double start = clock.now();
        // Set the re-front time by a hidden check long after an old open, then forget the hidden time.
        clock.set(start + 100 - row.refrontAgo);
        if (row.refrontAgo < 100) {
            repair.checkOpenPanel(false, start);
            repair.checkOpenPanel(true, start);
        }
        clock.set(start + 100);
        const double now = clock.now();
        if (row.hiddenFor) {
            clock.set(now - *row.hiddenFor);
            const double last = repair.lastRefront();
            repair.checkOpenPanel(false, now + 1); // an open "in the future": no action, only the time
            EXPECT_EQ(repair.lastRefront(), last);
            clock.set(now);
        }
        EXPECT_EQ(repair.checkOpenPanel(row.onScreen, now - row.openedAgo), row.action);
        EXPECT_EQ(repair.hiddenSince().has_value(), row.hiddenSinceAfter);
    }
}

TEST(PanelRepair, AnOldHiddenTimeCountsAfterAReopen)
{
    ManualClock clock;
    PanelRepair repair(clock);
    // Hidden at the end of an earlier open; the panel closes before anything clears the time.
    repair.checkOpenPanel(false, clock.now() - 10);
    clock.advance(5);
    const double reopened = clock.now();
    clock.advance(1.5); // hidden again when the new open is just past 1.5 s
    clock.advance(0.01);
    EXPECT_EQ(repair.checkOpenPanel(false, reopened), VisibilityAction::reset);
}

TEST(PanelRepair, StuckDragNeedsTheBarDraggingWithNoButtonHeldOnTwoChecksInARow)
{
    struct Check {
        bool dragging;
        unsigned buttons;
    };
    const struct {
        const char *what;
        std::vector<Check> checks;
        bool stuckAtLast;
    } cases[] = {
        {"a release lost: the second check clears it", {{true, 0}, {true, 0}}, true},
        {"a quick click: the sample saw the button up before the bar saw the release", {{true, 0}}, false},
        {"the release arrived between the checks", {{true, 0}, {false, 0}}, false},
        {"the left button still down", {{true, 1}, {true, 1}}, false},
        {"pressed again in between starts the count afresh", {{true, 0}, {true, 1}, {true, 0}}, false},
        {"no drag", {{false, 0}, {false, 0}}, false},
    };
    for (const auto &c : cases) {
        ManualClock clock;
        PanelRepair repair(clock);
        bool stuck = false;
        for (const Check &check : c.checks)
            stuck = repair.dragIsStuck(check.dragging, check.buttons);
        EXPECT_EQ(stuck, c.stuckAtLast) << c.what;
    }
}

TEST(Watchdog, RestartsAQuietTimerAndPlacesTheSensorOnFives)
{
    struct Row {
        const char *name;
        double quiet;
        bool noTimer;
        std::int64_t seconds;
        std::optional<double> restart;
        bool sensor;
    };
    const Row rows[] = {
        {"healthy", 1.0, false, 1700000001, std::nullopt, false},
        {"exactly 1.5 s: not yet", 1.5, false, 1700000002, std::nullopt, false},
        {"quiet 2.3 s", 2.3, false, 1700000003, 2.3, false},
        {"quiet but no timer on purpose", 9, true, 1700000004, std::nullopt, false},
        {"a multiple of five", 0.5, false, 1700000005, std::nullopt, true},
        {"quiet on a five", 3, false, 1700000010, 3.0, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Watchdog::Decision d = Watchdog::tick(100 + row.quiet, 100, row.noTimer, row.seconds);
        ASSERT_EQ(d.restartAfterQuiet.has_value(), row.restart.has_value());
        if (row.restart) {
            EXPECT_NEAR(*d.restartAfterQuiet, *row.restart, 1e-9);
        }
        EXPECT_EQ(d.placeSensor, row.sensor);
    }
}

TEST(Watchdog, ItsThreadWakesTheMainThreadOnlyForABeatThatMayAct)
{
    struct Row {
        const char *name;
        double now;
        double quiet; // since the hover ticker's last heartbeat
        bool noTimer;
        bool wakesMain;
    };
    const Row rows[] = {
        {"healthy, mid-cycle", 1700000001.5, 1.0, false, false},
        {"healthy, exactly 1.5 s quiet", 1700000002.5, 1.5, false, false},
        {"quiet 2.3 s", 1700000003.5, 2.3, false, true},
        {"no timer on purpose", 1700000003.5, 9, true, false},
        {"a five", 1700000005.5, 0.5, false, true},
        {"a five within the leeway", 1700000004.95, 0.5, false, true},
        {"a five farther than the leeway", 1700000004.85, 0.5, false, false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(Watchdog::mayAct(row.now, row.now - row.quiet, row.noTimer), row.wakesMain) << row.name;
}

TEST(CoveringWindows, NamesOnlyWindowsOverTheOpenPanel)
{
    const Rect full = geometry.fullFrame;
    EXPECT_EQ(describeWindowsAbove(std::nullopt, full), QStringLiteral("?"));
    EXPECT_EQ(describeWindowsAbove(std::vector<CoveringWindow>{}, full), QStringLiteral("none"));
    const std::vector<CoveringWindow> windows{
        {QStringLiteral("Dimmer"), 2000, {0, 0, 1512, 982}},
        {QStringLiteral("XTerm"), 0, {0, 0, 400, 300}},     // far below the panel
        {QString(), 100, {600.6, 900, 200.9, 82.2}},         // owner unknown, fractions cut
        {QStringLiteral("Xmessage"), 0, {996, 846, 50, 50}}, // touches the right edge only
    };
    EXPECT_EQ(describeWindowsAbove(windows, full), QStringLiteral("Dimmer L2000 1512x982, ? L100 200x82"));
}
