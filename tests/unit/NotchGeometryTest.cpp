// The notch rectangles from a screen's facts (the worked 1512 x 982 examples), the menu-bar and
// notch-width rules, stack heights, the target screen, corner radii and the one coordinate flip.
#include <gtest/gtest.h>

#include "core/NotchGeometry.h"
#include "core/ScreenCoordinates.h"
#include "views/Unflipped.h"

using namespace velmora;

namespace {
// A 1512 x 982 screen; `menuBar` is the strip between the visible frame and the top.
ScreenFacts screen(double safeAreaTop, double menuBar, bool auxiliaryAreas)
{
    ScreenFacts s;
    s.frame = {0, 0, 1512, 982};
    s.visibleFrame = {0, 0, 1512, 982 - menuBar};
    s.safeAreaTop = safeAreaTop;
    if (auxiliaryAreas) {
        s.auxiliaryTopLeft = Rect{0, 950, 661, 32};
        s.auxiliaryTopRight = Rect{851, 950, 661, 32};
    }
    return s;
}
} // namespace

TEST(NotchGeometry, WorkedExamples)
{
    struct Row {
        const char *name;
        ScreenFacts facts;
        double topInset, notchWidth;
        Rect notch, behind, full, pill;
    };
    const Row rows[] = {
        {"notch with auxiliary areas", screen(32, 37, true), 37, 190,
         {637, 945, 238, 37}, {663, 972, 174, 10}, {516, 833, 480, 149}, {629, 950, 254, 32}},
        {"notch without auxiliary areas", screen(32, 37, false), 37, 200,
         {632, 945, 248, 37}, {658, 972, 184, 10}, {516, 833, 480, 149}, {624, 950, 264, 32}},
        {"no notch, 24 pt menu bar", screen(0, 24, false), 24, 200,
         {632, 958, 248, 24}, {656, 978, 200, 4}, {516, 846, 480, 136}, {624, 958, 264, 24}},
        {"no notch, no menu bar (bare X server)", screen(0, 0, false), 24, 200,
         {632, 958, 248, 24}, {656, 978, 200, 4}, {516, 846, 480, 136}, {624, 958, 264, 24}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const NotchGeometry g = NotchGeometry::compute(row.facts);
        EXPECT_EQ(g.topInset, row.topInset);
        EXPECT_EQ(g.notchWidth, row.notchWidth);
        EXPECT_EQ(g.notchRect, row.notch) << describe(g.notchRect).toStdString();
        EXPECT_EQ(g.behindNotchRect, row.behind) << describe(g.behindNotchRect).toStdString();
        EXPECT_EQ(g.fullFrame, row.full) << describe(g.fullFrame).toStdString();
        EXPECT_EQ(g.pillFrame, row.pill) << describe(g.pillFrame).toStdString();
    }
}

TEST(NotchGeometry, TopInsetAndNotchWidthRules)
{
    // A menu bar taller than the safe-area inset wins; the pill stays as tall as the notch.
    const NotchGeometry tallBar = NotchGeometry::compute(screen(32, 40, true));
    EXPECT_EQ(tallBar.topInset, 40);
    EXPECT_EQ(tallBar.pillFrame.height, 32);
    // Shorter than 24 on both counts: 24.
    EXPECT_EQ(NotchGeometry::compute(screen(10, 20, false)).topInset, 24);
    // A notch narrower than 160 between the auxiliary areas is raised to 160.
    ScreenFacts narrow = screen(32, 37, true);
    narrow.auxiliaryTopRight = Rect{700, 950, 812, 32};
    EXPECT_EQ(NotchGeometry::compute(narrow).notchWidth, 160);
    // A thin safe area still leaves a 4 pt strip behind the notch.
    EXPECT_EQ(NotchGeometry::compute(screen(24, 24, true)).behindNotchRect.height, 4);
}

TEST(NotchGeometry, StackModeBodyHeights)
{
    struct Row { int tracks; double body; };
    for (const Row row : {Row{0, 112}, Row{2, 112}, Row{3, 154}, Row{9, 246}}) {
        SCOPED_TRACE(row.tracks);
        EXPECT_EQ(NotchGeometry::bodyHeight(row.tracks), row.body);
        const NotchGeometry g = NotchGeometry::compute(screen(32, 37, true), row.tracks);
        EXPECT_EQ(g.fullFrame.height, 37 + row.body);
        EXPECT_EQ(g.fullFrame.maxY(), 982); // still flush with the top
    }
    EXPECT_EQ(NotchGeometry::bodyHeight(std::nullopt), 112);
}

TEST(NotchGeometry, TargetScreenPrefersTheNotch)
{
    const ScreenFacts plain = screen(0, 24, false), notched = screen(32, 37, true);
    EXPECT_EQ(targetScreenIndex({plain, notched}, 0), 1u);
    EXPECT_EQ(targetScreenIndex({plain, plain}, 1), 1u);
    EXPECT_EQ(targetScreenIndex({plain, plain}, std::nullopt), 0u);
    EXPECT_EQ(targetScreenIndex({plain}, 5), 0u);
    EXPECT_FALSE(targetScreenIndex({}, 0).has_value());
    // A screen the settings name wins while it is connected.
    ScreenFacts named = plain;
    named.name = QStringLiteral("HDMI-1");
    EXPECT_EQ(targetScreenIndex({plain, notched, named}, 0, QStringLiteral("HDMI-1")), 2u);
    EXPECT_EQ(targetScreenIndex({plain, notched}, 0, QStringLiteral("HDMI-1")), 1u);
}

TEST(NotchGeometry, CornerRadiusFollowsTheWidth)
{
    EXPECT_EQ(panelCornerRadius(254, 254, 480), 12);
    EXPECT_EQ(panelCornerRadius(480, 254, 480), 20);
    EXPECT_EQ(panelCornerRadius(367, 254, 480), 16);
    EXPECT_EQ(panelCornerRadius(100, 254, 480), 12); // clamped below
    EXPECT_EQ(panelCornerRadius(600, 254, 480), 20); // and above
    EXPECT_EQ(panelCornerRadius(0, 0, 0), 12);       // before the first placement
}

TEST(ScreenCoordinates, FlipAtTheWindowEdge)
{
    // The open panel on the 982 pt screen touches Qt's top edge.
    EXPECT_EQ(toQt(Rect{516, 846, 480, 136}, 982), QRect(516, 0, 480, 136));
    EXPECT_EQ(toQt(Rect{624, 958, 264, 24}, 982), QRect(624, 0, 264, 24));
    EXPECT_EQ(fromQt(QRectF(516, 0, 480, 136), 982), (Rect{516, 846, 480, 136}));
    // The top pixel row is the screen's top edge in bottom-left points.
    EXPECT_EQ(fromQt(QPointF(756, 0), 982), (Point{756, 982}));
    EXPECT_EQ(fromQt(QPointF(100, 500), 982), (Point{100, 482}));
    // A child 480 x 136 flush with the top of a 480 x 149 parent starts at Qt y 0.
    EXPECT_EQ(placeUnflipped(QRectF(0, 13, 480, 136), 149), QRect(0, 0, 480, 136));
}
