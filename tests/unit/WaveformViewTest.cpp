// The pill's sound bars over a fake clock: the two-sine targets, the 18 % easing, the tick
// stopping once paused bars settle, no tick while hidden, small repaints that leave the picture
// a full paint draws; and the pill's layout.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include "base/Clock.h"
#include "views/CollapsedView.h"
#include "views/RootView.h"
#include "views/WaveformView.h"

using namespace velmora;

namespace {
constexpr double tick = 1.0 / 60;

// How many of the pixels the window paints opaque differ between what it shows and a fresh
// paint of it (all of them when the sizes differ). The rounded corners' transparent pixels show
// whatever lies below the window, so they are left out.
int differingPixels(const QImage &shown, const QImage &fresh)
{
    if (shown.size() != fresh.size())
        return shown.width() * shown.height();
    int n = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb drawn = fresh.pixel(x, y);
            n += qAlpha(drawn) == 255 && qRgb(qRed(drawn), qGreen(drawn), qBlue(drawn)) != (shown.pixel(x, y) | 0xff000000);
        }
    return n;
}
} // namespace

TEST(WaveformView, TargetsStayBetweenThreeAndTwelve)
{
    EXPECT_DOUBLE_EQ(WaveformView::target(0, 0, true), 7.5);
    EXPECT_DOUBLE_EQ(WaveformView::target(2, 5, false), 3);
    for (int bar = 0; bar < 4; ++bar)
        for (double t = 0; t < 20; t += 0.037) {
            const double h = WaveformView::target(bar, t, true);
            ASSERT_GE(h, 3);
            ASSERT_LE(h, 12);
        }
}

TEST(WaveformView, FirstTickEasesEighteenPercentTowardsTheTarget)
{
    ManualClock clock;
    WaveformView wave(nullptr, clock);
    wave.setPlaying(true);
    wave.step(); // t = 0: bar 0 heads for 7.5 from 3
    EXPECT_DOUBLE_EQ(wave.heights()[0], 3 + 4.5 * 0.18);
}

TEST(WaveformView, PausedBarsSinkAndTheTickStopsWithinTwentyFourTicks)
{
    ManualClock clock;
    WaveformView wave(nullptr, clock);
    wave.setPlaying(true);
    for (int i = 0; i < 120; ++i) {
        clock.advance(tick);
        wave.step();
    }
    EXPECT_TRUE(wave.isAnimating()); // playing never stops by itself
    double tallest = 0;
    for (double h : wave.heights())
        tallest = std::max(tallest, h);
    EXPECT_GT(tallest, 4);

    wave.setPlaying(false);
    int ticks = 0;
    while (wave.isAnimating() && ticks < 100) {
        clock.advance(tick);
        wave.step();
        ++ticks;
    }
    EXPECT_FALSE(wave.isAnimating());
    EXPECT_LE(ticks, 24);
    for (double h : wave.heights()) {
        EXPECT_GE(h, 3);
        EXPECT_LT(h, 3.1); // near rest, not snapped
    }
    bool someNotSnapped = false;
    for (double h : wave.heights())
        someNotSnapped = someNotSnapped || h != 3;
    EXPECT_TRUE(someNotSnapped);
}

TEST(WaveformView, SettingTheSameValueDoesNothingAndHiddenBarsDoNotTick)
{
    ManualClock clock;
    WaveformView wave(nullptr, clock);
    EXPECT_FALSE(wave.isAnimating());
    wave.setPlaying(false);
    EXPECT_FALSE(wave.isAnimating());

    wave.resize(20, 20);
    wave.setPlaying(true);
    EXPECT_TRUE(wave.isAnimating());
    EXPECT_FALSE(wave.isTicking()); // never shown
    wave.show();
    EXPECT_TRUE(wave.isTicking());
    wave.hide();
    EXPECT_FALSE(wave.isTicking());
    EXPECT_TRUE(wave.isAnimating());
    wave.show();
    EXPECT_TRUE(wave.isTicking());

    wave.setPlaying(false); // resting bars settle on the first tick
    wave.step();
    EXPECT_FALSE(wave.isTicking());
}

TEST(WaveformView, BarsAreCentredTwoPointsWideFourAndAHalfApart)
{
    ManualClock clock;
    WaveformView wave(nullptr, clock);
    wave.resize(20, 20);
    EXPECT_EQ(wave.barRect(0), QRectF(2.25, 8.5, 2, 3));
    EXPECT_EQ(wave.barRect(3), QRectF(15.75, 8.5, 2, 3));
}

TEST(WaveformView, ItsSmallRepaintsLeaveTheSamePixelsAsAFullPaint)
{
    // Each tick repaints only the band the bars cover, and the panel's background skips its
    // rounded clip there: the window must still hold what painting everything afresh draws.
    ManualClock clock;
    auto *pill = new CollapsedView(nullptr, clock);
    RootView root(new QWidget, pill);
    // A 200-pt notch 24 pt tall with 32-pt wings: the bars come near the rounded corner.
    root.pillSize = root.fullSize = QSizeF(264, 24);
    root.resize(264, 24);
    root.show();
    QCoreApplication::processEvents();
    const auto onScreen = [&] { return QGuiApplication::primaryScreen()->grabWindow(root.winId()).toImage(); };
    const auto fresh = [&] { return root.grab().toImage(); };
    // A tick that moves no bar far enough draws nothing, and the window keeps the heights it
    // drew last: compare after each tick that changed the window.
    QImage before = onScreen();
    int compared = 0;
    for (const bool playing : {true, false}) { // dancing, then sinking to rest
        pill->wave->setPlaying(playing);
        for (int i = 0; i < 60; ++i) {
            clock.advance(tick);
            pill->wave->step();
            // Only the posted repaint: a full event pass could also run the view's own 60 Hz
            // timer, whose step moves the bars after the repaint and before the comparison.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            const QImage shown = onScreen();
            if (shown == before)
                continue;
            ASSERT_EQ(differingPixels(shown, fresh()), 0) << "tick " << i << (playing ? " playing" : " paused");
            before = shown;
            ++compared;
        }
    }
    EXPECT_GT(compared, 20);
}

TEST(CollapsedView, ThumbnailLeftBarsRight)
{
    ManualClock clock;
    CollapsedView pill(nullptr, clock);
    pill.resize(254, 32); // a 190-pt notch with 32-pt wings
    pill.show();
    EXPECT_EQ(pill.thumb->geometry(), QRect(7, 6, 20, 20));
    EXPECT_EQ(pill.wave->geometry(), QRect(226, 6, 20, 20));
}
