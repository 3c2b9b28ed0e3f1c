// The progress bar: clicks and drags clamp to [0, 1], report once on release, and the bar
// thickens while hovered or dragged.
#include <QEnterEvent>
#include <gtest/gtest.h>

#include "ViewInput.h"
#include "support/Wait.h"
#include "views/ProgressBar.h"

using namespace velmora;
using test::mouse;

// Sends mouse and hover events to a bar 200 wide and checks the fraction it stores, the one it
// reports and how thick it draws. A press starts a drag with its own fraction, moves update that
// fraction, and the release stores it and calls onSeek. The stored fraction therefore stays put
// during a drag, while the played width follows the pointer.
TEST(ProgressBar, ClickSeeksToTheClampedFraction)
{
    ProgressBar bar;
    bar.resize(200, 16);
    std::vector<double> seeks;
    bar.onSeek = [&](double f) { seeks.push_back(f); };
    // The fraction is x / 200 held within 0 and 1: 50 gives 0.25, 260 gives 1 and -30 gives 0.
    struct Row {
        const char *name;
        double x;
        double fraction;
    } rows[] = {{"very left", 0, 0}, {"middle", 50, 0.25}, {"right end", 200, 1}, {"beyond the right", 260, 1}, {"left of the bar", -30, 0}};
    for (const Row &r : rows) {
        test::click(&bar, QPointF(r.x, 8));
        ASSERT_FALSE(seeks.empty()) << r.name;
        EXPECT_DOUBLE_EQ(seeks.back(), r.fraction) << r.name;
        EXPECT_DOUBLE_EQ(bar.fraction, r.fraction) << r.name;
    }
    // One report per click; a bar that also reported on the press would double the count.
    EXPECT_EQ(seeks.size(), std::size(rows));
}

TEST(ProgressBar, DragFollowsThePointerAndReportsOnlyOnRelease)
{
    ProgressBar bar;
    bar.resize(200, 16);
    bar.fraction = 0.1;
    int seeks = 0;
    bar.onSeek = [&](double) { ++seeks; };
    EXPECT_EQ(bar.thickness(), 4);

    mouse(&bar, QEvent::MouseButtonPress, {100, 8});
    EXPECT_TRUE(bar.isDragging());
    EXPECT_DOUBLE_EQ(bar.dragFraction(), 0.5);
    // Just x counts: 150 / 200 = 0.75, although y 40 lies below the bar's height of 16.
    mouse(&bar, QEvent::MouseMove, {150, 40}); // the pointer left the bar: still dragging, clamped
    EXPECT_DOUBLE_EQ(bar.dragFraction(), 0.75);
    mouse(&bar, QEvent::MouseMove, {900, 8});
    EXPECT_DOUBLE_EQ(bar.dragFraction(), 1);
    EXPECT_EQ(bar.thickness(), 7); // thick while dragging even off the bar
    EXPECT_DOUBLE_EQ(bar.playedWidth(), 200);
    EXPECT_EQ(seeks, 0);
    EXPECT_DOUBLE_EQ(bar.fraction, 0.1);

    // The release position itself decides, not the last move: -5 clamps to 0, while the drag stood
    // at 1.
    mouse(&bar, QEvent::MouseButtonRelease, {-5, 8});
    EXPECT_FALSE(bar.isDragging());
    EXPECT_EQ(seeks, 1);
    EXPECT_DOUBLE_EQ(bar.fraction, 0);
    EXPECT_EQ(bar.thickness(), 4);
    EXPECT_DOUBLE_EQ(bar.playedWidth(), 4); // position 0 still shows a round dot
}

TEST(ProgressBar, OtherButtonsNeitherDragNorSeek)
{
    ProgressBar bar;
    bar.resize(200, 16);
    int seeks = 0;
    bar.onSeek = [&](double) { ++seeks; };
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        mouse(&bar, QEvent::MouseButtonPress, {100, 8}, button);
        EXPECT_FALSE(bar.isDragging()) << button;
        // The release is sent too, because a left-button drag reports its seek there and not on
        // the press.
        mouse(&bar, QEvent::MouseButtonRelease, {100, 8}, button);
    }
    EXPECT_EQ(seeks, 0);
    EXPECT_DOUBLE_EQ(bar.fraction, 0);
}

TEST(ProgressBar, HoverThickens)
{
    ProgressBar bar;
    bar.resize(200, 16);
    // The event is built by hand and delivered directly, so the result does not depend on where
    // the real pointer is. sendEvent returns after the widget has handled it, so the thickness can
    // be checked at once.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&bar, &enter);
    EXPECT_EQ(bar.thickness(), 7);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&bar, &leave);
    EXPECT_EQ(bar.thickness(), 4);
}

// The position moves the played part by a fraction of a pixel at each step: only a step that
// reaches another whole pixel redraws, and the slider's value still follows every step.
TEST(ProgressBar, RedrawsOnlyWhenThePlayedPartReachesAnotherPixel)
{
    ProgressBar bar;
    bar.resize(200, 16);
    bar.setDuration(100); // half a second to a pixel
    bar.show();
    QCoreApplication::processEvents();
    test::PaintCounter paints(&bar);
    struct Row {
        double seconds;
        bool redrawn;
    } rows[] = {{10, true}, {10.2, false}, {10.45, false}, {10.55, true}, {10.9, false}, {0, true}, {100, true}};
    for (const Row &r : rows) {
        const int before = paints.count;
        bar.setFraction(r.seconds / 100);
        if (r.redrawn)
            EXPECT_TRUE(test::spinUntil([&] { return paints.count > before; }, 2000)) << r.seconds << " s";
        else
            EXPECT_EQ((test::spinFor(60), paints.count), before) << r.seconds << " s";
        EXPECT_DOUBLE_EQ(bar.fraction, r.seconds / 100);
    }
}
