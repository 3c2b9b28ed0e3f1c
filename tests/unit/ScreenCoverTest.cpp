// Which windows send the panel aside on its screen: a full-screen window whose centre lies on the
// screen, an unmanaged window over the whole screen (a locker, which nothing of ours may cover,
// whatever the setting), and never a window on the other monitor or one that covers only part.
#include <gtest/gtest.h>

#include "core/ScreenCover.h"

using namespace velmora;
using namespace velmora::ScreenCover;

namespace {
const Rect left{0, 0, 1512, 982};
const Rect right{1512, 0, 1920, 1080};
Window fullScreen(const Rect &r) { return {r, true, false}; }
Window unmanaged(const Rect &r) { return {r, false, true}; }
} // namespace

TEST(ScreenCover, JudgesPerScreen)
{
    struct Row {
        const char *name;
        std::vector<Window> windows;
        Facts onLeft;
    } rows[] = {
        {"nothing", {}, {false, false}},
        {"a full-screen window here", {fullScreen(left)}, {true, false}},
        {"a full-screen window on the other monitor", {fullScreen(right)}, {false, false}},
        {"a full-screen window spread over both, centre here", {fullScreen({0, 0, 2000, 982})}, {true, false}},
        {"a full-screen window spread over both, centre there", {fullScreen({1000, 0, 2400, 982})}, {false, false}},
        {"a full-screen window that is empty", {fullScreen({0, 0, 0, 0})}, {false, false}},
        {"a locker over both monitors", {unmanaged({0, 0, 3432, 1080})}, {true, true}},
        {"a locker over the other monitor only", {unmanaged(right)}, {false, false}},
        {"an unmanaged window one pixel short of the screen", {unmanaged({0, 0, 1511, 982})}, {false, false}},
        {"a menu (unmanaged, small)", {unmanaged({600, 0, 200, 300})}, {false, false}},
        {"a managed window as big as the screen, not full screen", {{left, false, false}}, {false, false}},
        {"a menu and a full-screen window", {unmanaged({600, 0, 200, 300}), fullScreen(left)}, {true, false}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(judge(row.windows, left), row.onLeft) << row.name;
}

TEST(ScreenCover, TheSettingDecidesOnlyForFullScreenWindows)
{
    struct Row {
        Facts facts;
        bool hide;
        Aside aside;
    } rows[] = {
        {{false, false}, true, Aside::none},          {{false, false}, false, Aside::none},
        {{true, false}, true, Aside::fullScreen},     {{true, false}, false, Aside::none},
        {{true, true}, true, Aside::shielded},        {{true, true}, false, Aside::shielded},
    };
    for (const Row &row : rows)
        EXPECT_EQ(aside(row.facts, row.hide), row.aside) << row.facts.fullScreen << row.facts.shielded << row.hide;
}
