// The top space's order rule: raised again only when a window the user works in lies above one of
// its windows, or a lower level lies above a higher one; other programs' menus, tooltips and
// screen lockers above it are left alone, so two programs never fight over the top.
#include <gtest/gtest.h>

#include "core/TopSpaceOrder.h"

using namespace velmora::TopSpaceOrder;

namespace {
constexpr int panel = 1001, sensor = 1002;
const Entry ordinary{false, 0, true};      // a managed or ordinary window
const Entry popup{false, 0, false};        // a menu, tooltip or screen locker of another program
const Entry locker{false, 0, false, true};  // an unmanaged window over the whole screen
Entry ours(int level) { return {true, level, false}; }
} // namespace

TEST(TopSpaceOrder, RaisesOnlyWhenCoveredOrOutOfOrder)
{
    struct Row {
        const char *name;
        std::vector<Entry> stack; // bottom to top
        bool raise;
    } rows[] = {
        {"nothing shown", {}, false},
        {"ours alone, in order", {ours(panel), ours(sensor)}, false},
        {"ordinary windows below ours", {ordinary, ordinary, ours(panel), ours(sensor)}, false},
        {"an activated window above both", {ours(panel), ours(sensor), ordinary}, true},
        {"an ordinary window between the panel and the sensor", {ours(panel), ordinary, ours(sensor)}, true},
        {"the panel mapped above the sensor", {ours(sensor), ours(panel)}, true},
        {"the panel above the sensor with a window between", {ordinary, ours(sensor), popup, ours(panel)}, true},
        {"another program's menu above ours", {ours(panel), ours(sensor), popup}, false},
        {"a screen locker over everything", {ordinary, ours(panel), ours(sensor), popup}, false},
        {"one of ours shown, covered", {ordinary, ours(sensor), ordinary}, true},
        {"one of ours shown, on top", {ordinary, ours(panel), popup}, false},
        {"two of one level", {ours(panel), ours(panel)}, false},
        {"a window activated under a locker, above ours", {ours(panel), ours(sensor), ordinary, locker}, false},
        {"a locker under ours, a window above", {locker, ours(panel), ordinary}, false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(mustRaise(row.stack), row.raise) << row.name;
}

TEST(TopSpaceOrder, ARaiseStopsBelowTheLowestShield)
{
    struct Row {
        const char *name;
        std::vector<Entry> stack; // bottom to top
        std::optional<size_t> below;
    } rows[] = {
        {"no shield: to the top", {ordinary, ours(panel), ordinary, popup}, std::nullopt},
        {"a locker on top", {ours(panel), ordinary, locker}, 2},
        {"two shields: below the lower", {ordinary, locker, ours(panel), locker}, 1},
    };
    for (const Row &row : rows)
        EXPECT_EQ(raiseBelow(row.stack), row.below) << row.name;
}
