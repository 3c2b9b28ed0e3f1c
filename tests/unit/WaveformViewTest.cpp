// The pill's sound bars over a fake clock: the two-sine targets, the 18 % easing, the tick
// stopping once paused bars settle, no tick while hidden, small repaints that leave the picture
// a full paint draws; bars held still; and the pill's layout.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

#include "base/Clock.h"
#include "views/BarSprites.h"
#include "views/CollapsedView.h"
#include "views/RootView.h"
#include "views/WaveformView.h"

using namespace velmora;

namespace {
constexpr double tick = 1.0 / 60;
constexpr int edgeBound = 20; // of 255: how far a bar's edge pixel may differ from direct drawing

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

// The bars as they were drawn before they were pre-rendered: anti-aliased rounded rectangles.
void drawBarsDirectly(QPainter &p, const std::vector<QRectF> &bars)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 209));
    for (const QRectF &bar : bars)
        p.drawRoundedRect(bar, 1, 1);
}

// A 20 x 20 square at `scale` device pixels per point over `background`, painted by `paint`.
template <typename Paint> QImage square(double scale, QColor background, Paint paint)
{
    QImage image(QSize(20, 20) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(background);
    QPainter p(&image);
    paint(p);
    return image;
}

struct PixelDifference {
    int largest = 0;       // the largest difference of a colour channel, 0 to 255
    int largestInside = 0; // the same over pixels inside a bar's straight middle (no edge there)
};

// Compares bars drawn from images with the direct drawing of `bars` pixel by pixel.
PixelDifference compare(const QImage &drawn, const QImage &direct, const std::vector<QRectF> &bars)
{
    const double scale = direct.devicePixelRatio();
    const auto inside = [&](int x, int y) {
        for (const QRectF &bar : bars) {
            const QRectF middle(bar.left() * scale, (bar.top() + 1) * scale, bar.width() * scale, (bar.height() - 2) * scale);
            if (middle.contains(QRectF(x, y, 1, 1)))
                return true;
        }
        return false;
    };
    PixelDifference d;
    for (int y = 0; y < direct.height(); ++y)
        for (int x = 0; x < direct.width(); ++x) {
            const QRgb a = drawn.pixel(x, y), b = direct.pixel(x, y);
            const int diff = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            d.largest = std::max(d.largest, diff);
            if (inside(x, y))
                d.largestInside = std::max(d.largestInside, diff);
        }
    return d;
}
} // namespace

TEST(BarSprites, CopiedBarsDifferFromDrawnOnesOnlyInTheirEdgesAntialiasing)
{
    // Every height from rest to the tallest in small steps, at both horizontal placements the
    // pill uses, at one and two device pixels per point, over black and over a tint. An edge
    // moves by at most 1/32 of a pixel; Qt's anti-aliasing itself is not exact either (the same
    // bar drawn directly one whole pixel further differs by up to 11 of 255 on its edges), so
    // edge pixels may differ by up to 20 of 255 and covered pixels by rounding only (3). A bar half
    // a pixel too tall or too far differs by about 100.
    // Both ways of copying them: through a painter, and blended by hand as the bars' own thread
    // does, also over the translucent glass a compositor blends.
    for (const double scale : {1.0, 2.0})
        for (const QColor background : {QColor(0, 0, 0), QColor(90, 40, 160), QColor(90, 40, 160, 140)}) {
            BarSprites sprites(QColor(255, 255, 255, 209));
            for (double h = 3; h <= 12; h += 0.0137) {
                const std::vector<QRectF> bars{{2.25, (20 - h) / 2, 2, h}, {6.75, (20 - h) / 2, 2, h}};
                const QImage drawn = square(scale, background, [&](QPainter &p) {
                    for (const QRectF &bar : bars)
                        sprites.draw(p, bar, scale);
                });
                QImage blended = square(scale, background, [](QPainter &) {});
                for (const QRectF &bar : bars)
                    sprites.blend(blended, bar, scale);
                const QImage direct = square(scale, background, [&](QPainter &p) { drawBarsDirectly(p, bars); });
                for (const QImage *copied : {&drawn, static_cast<const QImage *>(&blended)}) {
                    const PixelDifference d = compare(*copied, direct, bars);
                    ASSERT_LE(d.largest, edgeBound) << "height " << h << " scale " << scale << (copied == &blended ? " blended" : "");
                    ASSERT_LE(d.largestInside, 3) << "height " << h << " scale " << scale << (copied == &blended ? " blended" : "");
                }
            }
            EXPECT_LE(sprites.cached(), BarSprites::capacity);
        }
}

TEST(BarSprites, ABarOfAnotherSizePlaceOrColourIsCaught)
{
    // The comparison above fails on the faults it guards against.
    const QRectF bar(2.25, 6, 2, 8);
    const QImage direct = square(1, Qt::black, [&](QPainter &p) { drawBarsDirectly(p, {bar}); });
    const auto copied = [&](const QRectF &r, QColor colour) {
        BarSprites sprites(colour);
        return square(1, Qt::black, [&](QPainter &p) { sprites.draw(p, r, 1); });
    };
    const QColor white82(255, 255, 255, 209);
    EXPECT_LE(compare(copied(bar, white82), direct, {bar}).largest, edgeBound);
    EXPECT_GT(compare(copied(bar.adjusted(0, 0, 0, 0.5), white82), direct, {bar}).largest, edgeBound);
    EXPECT_GT(compare(copied(bar.translated(0.5, 0), white82), direct, {bar}).largest, edgeBound);
    EXPECT_GT(compare(copied(bar, QColor(255, 255, 255, 180)), direct, {bar}).largestInside, 3);
}

TEST(WaveformView, DancingBarsLookAsDirectlyDrawnOnesButForTheirEdges)
{
    // The view itself, on the pill's black, against the direct drawing of its own bar rectangles.
    ManualClock clock;
    QWidget black;
    black.setAutoFillBackground(true);
    black.setPalette(QPalette(Qt::black));
    black.resize(20, 20);
    auto *wave = new WaveformView(&black, clock);
    wave->resize(20, 20);
    wave->setPlaying(true);
    for (int i = 0; i < 240; ++i) {
        clock.advance(tick);
        wave->step();
        if (i % 7)
            continue;
        std::vector<QRectF> bars;
        for (int b = 0; b < WaveformView::bars; ++b)
            bars.push_back(wave->barRect(b));
        const QImage shown = black.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage direct = square(shown.devicePixelRatio(), Qt::black, [&](QPainter &p) { drawBarsDirectly(p, bars); });
        const PixelDifference d = compare(shown, direct, bars);
        ASSERT_LE(d.largest, edgeBound) << "tick " << i;
        ASSERT_LE(d.largestInside, 3) << "tick " << i;
    }
}

TEST(WaveformView, SkippedTicksDrawNothingAndAreReplayedExactly)
{
    // As the title: one view ticks every frame, the other sleeps through the ticks its
    // lookahead says draw nothing. Their heights agree at every wake, and the every-frame view
    // draws only at those frames. Dancing for five seconds, then sinking to rest.
    ManualClock clock;
    WaveformView everyTick(nullptr, clock), skipping(nullptr, clock);
    int wakes = 0, frames = 0, draws = 0;
    int due = 1, waited = 0;
    for (const bool playing : {true, false}) {
        if (waited > 0) { // what a restart catches up: the ticks slept through, which draw nothing
            EXPECT_EQ(skipping.advance(waited), due - waited);
        }
        everyTick.setPlaying(playing);
        skipping.setPlaying(playing);
        due = 1;
        waited = 0;
        for (int i = 0; i < 300 && skipping.isAnimating(); ++i) {
            clock.advance(tick);
            ++frames;
            ++waited;
            const auto drawnBefore = everyTick.drawnHeights();
            everyTick.step();
            const bool drew = everyTick.drawnHeights() != drawnBefore;
            draws += drew;
            if (waited < due) {
                ASSERT_FALSE(drew) << "frame " << frames << " was skipped but drew";
                continue;
            }
            due = skipping.advance(waited);
            waited = 0;
            ++wakes;
            for (int b = 0; b < WaveformView::bars; ++b) {
                ASSERT_NEAR(skipping.heights()[size_t(b)], everyTick.heights()[size_t(b)], 1e-9) << "frame " << frames;
                ASSERT_NEAR(skipping.drawnHeights()[size_t(b)], everyTick.drawnHeights()[size_t(b)], 1e-9) << "frame " << frames;
            }
        }
    }
    EXPECT_FALSE(skipping.isAnimating());
    EXPECT_FALSE(everyTick.isAnimating());
    EXPECT_EQ(wakes, draws); // a wake for every picture, none for nothing
    EXPECT_LT(wakes, frames * 2 / 3);
}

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

TEST(WaveformView, HeldStillTheBarsStandWithoutATick)
{
    ManualClock clock;
    WaveformView wave(nullptr, clock);
    wave.resize(20, 20);
    wave.show();
    wave.setPlaying(true);
    ASSERT_TRUE(wave.isTicking());
    wave.setStill(true);
    EXPECT_FALSE(wave.isTicking());
    EXPECT_FALSE(wave.isAnimating());
    const auto standing = wave.heights();
    for (int i = 0; i < WaveformView::bars; ++i)
        EXPECT_DOUBLE_EQ(standing[size_t(i)], WaveformView::target(i, 0, true)) << "bar " << i;
    EXPECT_NE(standing[0], standing[1]) << "playing shows as bars of different heights";

    clock.advance(3);
    wave.hide();
    wave.show(); // shown again: still no tick
    EXPECT_FALSE(wave.isTicking());
    EXPECT_EQ(wave.heights(), standing);

    wave.setPlaying(false); // paused: at rest at once
    EXPECT_FALSE(wave.isTicking());
    for (double h : wave.heights())
        EXPECT_EQ(h, WaveformView::rest);
    EXPECT_EQ(wave.drawnHeights(), wave.heights());

    wave.setPlaying(true);
    wave.setStill(false); // moving again
    EXPECT_TRUE(wave.isTicking());
}
