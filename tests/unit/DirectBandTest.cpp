// The sound bars and the scrolling title put each moved frame straight on screen, past Qt's
// repaint: what they put, and what the window's backing store then holds, is exactly what Qt's
// own repaint of the window leaves there (over the panel's glass, a gradient, not one colour),
// and where that cannot be done they repaint through Qt as before. Where the display offers a
// sink, the dancing bars run on a thread of their own and come back to the main thread.
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include "base/Clock.h"
#include "support/FakeServices.h"
#include "support/Wait.h"
#include "views/AsideAnimation.h"
#include "views/CollapsedView.h"
#include "views/MarqueeLabel.h"
#include "views/NotchPanel.h"
#include "views/RootView.h"
#include "views/WaveformView.h"
#include "ViewInput.h"

using namespace velmora;

namespace {
constexpr double tick = 1.0 / 60;

// A panel window over the fake display: the root view on glass, `pill` in its pill.
struct Panel {
    explicit Panel(test::FakeDisplay &display, QWidget *player, QWidget *pill, QSize size)
        : root(new RootView(player, pill)), window(root, display)
    {
        // The views' own 60 Hz timers hold (as for a compositor that asks for no frame): only
        // the test's steps move them, and nothing moves between a step and its comparison.
        display.framesWanted = false;
        root->pillSize = root->fullSize = QSizeF(size);
        root->applyGlass(true, false); // at once, over the grey gradient that is not one colour
        root->pillOpacity()->setOpacity(1); // as the panel shows them: neither fading
        root->playerOpacity()->setOpacity(1);
        window.setFrame(Rect{0, 0, double(size.width()), double(size.height())});
        window.show();
        QCoreApplication::processEvents();
    }
    // The window's backing store, as the screen shows it.
    QImage backingStore()
    {
        return QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // What Qt's own repaint of the whole window leaves there.
    QImage repainted()
    {
        window.repaint();
        return backingStore();
    }
    RootView *root;
    NotchPanel window;
};

// "same", or where two pictures first differ by more than Qt's two blending paths part: a bar's
// anti-aliased edge blended over the glass by a painter on an image, or by the widget repaint,
// differs by up to 10 of 255 in a channel (WaveformViewTest allows 20 for the sprites' edges). A
// misplaced band, a stale background or bars of another frame differ by a hundred and more.
std::string difference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return "sizes differ";
    constexpr int tolerance = 16;
    const auto near = [](QRgb p, QRgb q) {
        return std::abs(qRed(p) - qRed(q)) <= tolerance && std::abs(qGreen(p) - qGreen(q)) <= tolerance
            && std::abs(qBlue(p) - qBlue(q)) <= tolerance && std::abs(qAlpha(p) - qAlpha(q)) <= tolerance;
    };
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!near(a.pixel(x, y), b.pixel(x, y)))
                return QStringLiteral("at %1,%2 of %3x%4: %5 against %6").arg(x).arg(y).arg(a.width()).arg(a.height())
                    .arg(a.pixel(x, y), 8, 16).arg(b.pixel(x, y), 8, 16).toStdString();
    return "same";
}

// Every put since `from` matches what Qt's own repaint of the window leaves there, in the put and
// in the backing store; returns how many were checked.
int checkPuts(const test::FakeDisplay &display, size_t from, Panel &panel)
{
    const QImage stored = panel.backingStore(), qt = panel.repainted();
    int checked = 0;
    for (size_t i = from; i < display.shownDirectly.size(); ++i, ++checked) {
        const auto &put = display.shownDirectly[i];
        EXPECT_EQ(put.window, &panel.window);
        EXPECT_EQ(put.pixels.size(), put.rect.size());
        EXPECT_EQ(difference(put.pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied), qt.copy(put.rect)), "same") << "put " << i;
        EXPECT_EQ(difference(stored.copy(put.rect), qt.copy(put.rect)), "same") << "backing store after put " << i;
    }
    return checked;
}

// A title too long for its 200-point label, in `player` as the open panel places it.
MarqueeLabel *scrollingTitle(QWidget *player, ManualClock &clock)
{
    auto *title = new MarqueeLabel(player, clock);
    title->setGeometry(40, 20, 200, 24);
    title->setText(QStringLiteral("A title far too long to fit, so that it scrolls across the open panel"));
    return title;
}

// Steps `view` one tick and lets Qt paint what it asked; the paint events it got meanwhile.
template <typename View> int stepCountingPaints(View *view, ManualClock &clock)
{
    test::PaintCounter paints(view);
    clock.advance(tick);
    view->step();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    return paints.count;
}
} // namespace

TEST(DirectBand, DancingBarsGoStraightToTheScreenAsAFreshPaintDrawsThem)
{
    test::FakeDisplay display;
    display.compositor = true; // translucent glass: the background's alpha must survive too
    display.direct = true;
    ManualClock clock;
    auto *pill = new CollapsedView(nullptr, clock);
    Panel panel(display, new QWidget, pill, QSize(264, 24));
    int checked = 0, paints = 0;
    for (const bool playing : {true, false}) { // dancing, then sinking to rest
        pill->wave->setPlaying(playing);
        for (int i = 0; i < 60; ++i) {
            const size_t before = display.shownDirectly.size();
            paints += stepCountingPaints(pill->wave, clock);
            checked += checkPuts(display, before, panel);
        }
    }
    EXPECT_GT(checked, 20);
    EXPECT_EQ(paints, 0) << "no frame went through Qt's repaint";
}

TEST(DirectBand, WhereItCannotGoStraightTheBandIsRepaintedThroughQt)
{
    struct Row {
        const char *name;
        bool displayCan;
        bool faded;          // the pill fading through its opacity effect
        bool parentRepaints; // the panel repainted a part of the bars' area: nothing kept there
        bool directAfterwards;
    };
    const Row rows[] = {
        {"the display cannot put", false, false, false, false},
        {"the pill is fading", true, true, false, false},
        {"the background under the bars was partly repainted", true, false, true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        test::FakeDisplay display;
        display.direct = row.displayCan;
        ManualClock clock;
        auto *pill = new CollapsedView(nullptr, clock);
        Panel panel(display, new QWidget, pill, QSize(264, 24));
        if (row.faded)
            panel.root->pillOpacity()->setOpacity(0.5);
        if (row.parentRepaints) {
            panel.root->repaint(QRect(pill->wave->mapTo(panel.root, QPoint(0, 0)), QSize(6, 6)));
        }
        pill->wave->setPlaying(true);
        int moved = 0, paints = 0, checked = 0;
        for (int i = 0; i < 40; ++i) {
            const auto drawn = pill->wave->drawnHeights();
            const size_t before = display.shownDirectly.size();
            paints += stepCountingPaints(pill->wave, clock);
            moved += pill->wave->drawnHeights() != drawn;
            if (row.directAfterwards && moved > 1)
                checked += checkPuts(display, before, panel); // its full repaint keeps the background too
        }
        ASSERT_GT(moved, 5);
        if (row.directAfterwards) {
            // One full repaint keeps the new background; every later frame goes straight.
            EXPECT_EQ(paints, 1);
            EXPECT_EQ(int(display.shownDirectly.size()), moved - 1);
            EXPECT_EQ(checked, moved - 1);
        } else {
            EXPECT_TRUE(display.shownDirectly.empty());
            EXPECT_EQ(paints, moved);
            const QImage shown = panel.backingStore();
            EXPECT_EQ(difference(shown, panel.repainted()), "same") << "the repaints leave what a full repaint draws";
        }
    }
}

TEST(DirectBand, TheScrollingTitleGoesStraightToTheScreenWithItsFadedEdges)
{
    test::FakeDisplay display;
    display.direct = true;
    ManualClock clock;
    auto *player = new QWidget;
    MarqueeLabel *title = scrollingTitle(player, clock);
    Panel panel(display, player, new QWidget, QSize(300, 80));
    ASSERT_TRUE(title->overflows());
    clock.advance(MarqueeLabel::pause);
    int checked = 0, paints = 0;
    for (int i = 0; i < 40; ++i) {
        const size_t before = display.shownDirectly.size();
        paints += stepCountingPaints(title, clock);
        checked += checkPuts(display, before, panel);
    }
    EXPECT_GT(checked, 15);
    EXPECT_EQ(paints, 0);
    EXPECT_GT(title->offset(), 20);
}

namespace {
// Moves the fake clock a tick at a time, in real time, until `log` holds `count` puts (or `ticks`
// pass): the bars' own thread paces itself by the real clock and reads the fake one.
void danceUntil(const test::SinkLog &log, size_t count, ManualClock &clock, int ticks = 300)
{
    for (int i = 0; i < ticks && log.frames() < count; ++i) {
        clock.advance(tick);
        std::this_thread::sleep_for(std::chrono::milliseconds(17));
    }
}

// The band of `wave`'s bars, old and new, in the window's device pixels.
QRect barsInWindow(const WaveformView *wave, double ratio)
{
    const QRect band = BarMotion::band(QSizeF(wave->size()), wave->drawnHeights(), wave->heights());
    const QRectF window(wave->mapTo(wave->window(), band.topLeft()), band.size());
    return QRectF(window.topLeft() * ratio, window.size() * ratio).toAlignedRect().adjusted(-1, -1, 1, 1);
}
} // namespace

TEST(DirectBand, DancingBarsRunOnTheirOwnThreadAndComeBackAsTheScreenShowsThem)
{
    test::FakeDisplay display;
    display.compositor = true;
    display.direct = true;
    display.sinkLog = std::make_shared<test::SinkLog>();
    const test::SinkLog &log = *display.sinkLog;
    ManualClock clock;
    auto *pill = new CollapsedView(nullptr, clock);
    Panel panel(display, new QWidget, pill, QSize(264, 24));
    WaveformView *wave = pill->wave;
    panel.repainted(); // nothing of the panel's own left to paint: only the bars change from here
    wave->setPlaying(true);
    // The first tick that draws hands the dance over; from then on the main thread is not asked.
    for (int i = 0; i < 60 && display.shownDirectly.empty(); ++i)
        stepCountingPaints(wave, clock);
    ASSERT_EQ(display.shownDirectly.size(), 1u);
    test::PaintCounter paints(wave);
    danceUntil(log, 20, clock);
    const std::vector<test::SinkLog::Put> puts = log.puts();
    ASSERT_GE(puts.size(), 20u);
    EXPECT_EQ(display.shownDirectly.size(), 1u) << "no frame from the main thread meanwhile";
    EXPECT_EQ(paints.count, 0);
    EXPECT_TRUE(wave->isTicking());
    const QRect area(wave->mapTo(&panel.window, QPoint(0, 0)) * wave->devicePixelRatioF(), wave->size() * wave->devicePixelRatioF());
    int moved = 0;
    for (size_t i = 0; i < puts.size(); ++i) {
        EXPECT_NE(puts[i].thread, std::this_thread::get_id());
        EXPECT_TRUE(area.contains(puts[i].rect) && puts[i].rect.width() == area.width()) << "put " << i << " lies in the bars' rows";
        moved += i > 0 && puts[i].pixels != puts[i - 1].pixels;
    }
    EXPECT_GT(moved, 15) << "the bars dance";
    EXPECT_EQ(log.begun, area) << "the sink was told the bars' whole area";
    EXPECT_EQ(log.ends, 0);

    // A pause takes the dance back: the backing store holds what the screen shows, and the bars
    // of every earlier frame are gone from it. The sink hears of it once the store holds it.
    QImage storedAtEnd;
    display.sinkLog->ended = [&] { storedAtEnd = panel.backingStore(); };
    wave->setPlaying(false);
    const size_t putsWhenBack = log.puts().size();
    EXPECT_GE(log.settles, 1) << "what the main thread shows next lands after the last put";
    const test::SinkLog::Put last = log.puts().back();
    EXPECT_EQ(log.ends, 1);
    ASSERT_FALSE(storedAtEnd.isNull());
    EXPECT_EQ(difference(storedAtEnd.copy(last.rect), last.pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied)), "same");
    QImage stored = panel.backingStore();
    EXPECT_EQ(difference(stored.copy(last.rect), last.pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied)), "same");
    const QImage qt = panel.repainted();
    const QRect bars = barsInWindow(wave, qt.devicePixelRatio());
    QPainter(&stored).drawImage(bars.topLeft() / qt.devicePixelRatio(), qt.copy(bars)); // only where the bars now stand may they differ
    EXPECT_EQ(difference(stored.copy(area), qt.copy(area)), "same") << "no bars of an earlier frame are left";

    // The main thread goes on: the bars sink to rest through its own frames.
    int checked = 0;
    for (int i = 0; i < 60; ++i) {
        const size_t before = display.shownDirectly.size();
        stepCountingPaints(wave, clock);
        checked += checkPuts(display, before, panel);
    }
    EXPECT_GT(checked, 3);
    EXPECT_FALSE(wave->isTicking()) << "at rest";
    EXPECT_EQ(log.puts().size(), putsWhenBack);
}

TEST(DirectBand, TheDanceComesBackWhenItsAreaIsRepaintedOrItsThreadCannotPut)
{
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "the thread's puts fail" : "the panel repaints the bars' area");
        test::FakeDisplay display;
        display.direct = true;
        display.sinkLog = std::make_shared<test::SinkLog>();
        display.sinkLog->fail = failing;
        ManualClock clock;
        auto *pill = new CollapsedView(nullptr, clock);
        Panel panel(display, new QWidget, pill, QSize(264, 24));
        WaveformView *wave = pill->wave;
        wave->setPlaying(true);
        for (int i = 0; i < 60 && display.shownDirectly.empty(); ++i)
            stepCountingPaints(wave, clock);
        danceUntil(*display.sinkLog, 1, clock);
        ASSERT_FALSE(display.sinkLog->puts().empty());
        if (failing)
            ASSERT_TRUE(test::spinUntil([&] { return display.sinkLog->settles > 0; }));
        else
            panel.root->repaint();
        QCoreApplication::processEvents(); // the failure reaches the main thread
        const size_t puts = display.sinkLog->puts().size(), shown = display.shownDirectly.size();
        // Back on the main thread: its ticks draw the bars. A repaint leaves a fresh background,
        // and the next drawn tick hands the dance over again; a display that failed is not asked
        // again.
        for (int i = 0; i < 60 && display.shownDirectly.size() == shown; ++i)
            stepCountingPaints(wave, clock);
        EXPECT_EQ(display.shownDirectly.size(), shown + 1) << "a frame from the main thread";
        danceUntil(*display.sinkLog, puts + 5, clock, failing ? 30 : 300); // half a second shows none come
        EXPECT_EQ(display.sinkLog->puts().size() > puts, !failing);
        EXPECT_TRUE(wave->isTicking());
    }
}

TEST(DirectBand, ASinkThatCannotShowTheAreaLeavesTheDanceOnTheMainThread)
{
    test::FakeDisplay display;
    display.direct = true;
    display.sinkLog = std::make_shared<test::SinkLog>();
    display.sinkLog->refuse = true;
    ManualClock clock;
    auto *pill = new CollapsedView(nullptr, clock);
    Panel panel(display, new QWidget, pill, QSize(264, 24));
    WaveformView *wave = pill->wave;
    wave->setPlaying(true);
    for (int i = 0; i < 60 && !display.sinkLog->begun; ++i)
        stepCountingPaints(wave, clock);
    ASSERT_TRUE(display.sinkLog->begun.has_value()) << "the sink was asked";
    danceUntil(*display.sinkLog, 1, clock, 30); // half a second shows no put comes
    EXPECT_TRUE(display.sinkLog->puts().empty());
    const size_t shown = display.shownDirectly.size();
    for (int i = 0; i < 20; ++i)
        stepCountingPaints(wave, clock);
    EXPECT_GT(display.shownDirectly.size(), shown) << "the main thread goes on drawing the dance";
    EXPECT_TRUE(wave->isTicking());
}

TEST(DirectBand, TheScrollingTitleRunsOnItsOwnThreadWithItsFadedEdges)
{
    test::FakeDisplay display;
    display.direct = true;
    display.sinkLog = std::make_shared<test::SinkLog>();
    const test::SinkLog &log = *display.sinkLog;
    ManualClock clock;
    auto *player = new QWidget;
    MarqueeLabel *title = scrollingTitle(player, clock);
    Panel panel(display, player, new QWidget, QSize(300, 80));
    panel.repainted();
    clock.advance(MarqueeLabel::pause);
    for (int i = 0; i < 10 && display.shownDirectly.empty(); ++i)
        stepCountingPaints(title, clock);
    ASSERT_EQ(display.shownDirectly.size(), 1u) << "the first moved frame, then the thread";
    test::PaintCounter paints(title);
    danceUntil(log, 15, clock);
    const std::vector<test::SinkLog::Put> puts = log.puts();
    ASSERT_GE(puts.size(), 15u);
    EXPECT_EQ(paints.count, 0);
    EXPECT_EQ(display.shownDirectly.size(), 1u);
    int moved = 0;
    for (size_t i = 0; i < puts.size(); ++i) {
        EXPECT_NE(puts[i].thread, std::this_thread::get_id());
        // Only the rows the text draws in: the label's full width, inside its height.
        const QRect label(title->mapTo(&panel.window, QPoint(0, 0)), title->size());
        EXPECT_EQ(puts[i].rect.left(), label.left()) << "put " << i;
        EXPECT_EQ(puts[i].rect.width(), label.width()) << "put " << i;
        EXPECT_TRUE(label.contains(puts[i].rect) && puts[i].rect.height() < label.height()) << "put " << i;
        moved += i > 0 && puts[i].pixels != puts[i - 1].pixels;
    }
    EXPECT_GT(moved, 10) << "the title scrolls";
    // A repaint takes the title back where the thread left it: Qt draws what the screen shows.
    const test::SinkLog::Put last = log.puts().back();
    const QImage qt = panel.repainted();
    EXPECT_EQ(difference(last.pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied), qt.copy(last.rect)), "same");
    EXPECT_GT(title->offset(), 5);
    EXPECT_TRUE(title->isTicking());
}

TEST(DirectBand, OverTheSolidPanelTheTitleOnlySlidesAStripDrawnOnce)
{
    // Over the panel's solid black the thread hands the sink one strip and overlay, then columns
    // alone; over the glass, a gradient, the title cannot slide and its pixels are put.
    for (const bool glass : {false, true}) {
        SCOPED_TRACE(glass ? "glass" : "solid");
        test::FakeDisplay display;
        display.direct = true;
        display.sinkLog = std::make_shared<test::SinkLog>();
        test::SinkLog &log = *display.sinkLog;
        log.slides = true;
        ManualClock clock;
        auto *player = new QWidget;
        MarqueeLabel *title = scrollingTitle(player, clock);
        Panel panel(display, player, new QWidget, QSize(300, 80));
        panel.root->applyGlass(glass, false);
        panel.repainted();
        clock.advance(MarqueeLabel::pause);
        for (int i = 0; i < 10 && display.shownDirectly.empty(); ++i)
            stepCountingPaints(title, clock);
        ASSERT_EQ(display.shownDirectly.size(), 1u) << "the first moved frame, then the thread";
        danceUntil(log, 15, clock);
        if (glass) {
            EXPECT_EQ(log.slidesBegun, 0);
            EXPECT_GE(log.puts().size(), 15u);
            continue;
        }
        const std::vector<QImage> slid = log.slidFrames();
        ASSERT_GE(slid.size(), 15u);
        EXPECT_EQ(log.slidesBegun, 1) << "the strip is drawn once";
        EXPECT_TRUE(log.puts().empty()) << "no pixels once it slides";
        // A repaint of one corner takes the title back: the rest of its area in the backing
        // store is what the screen shows, the overlay's fades over the strip at the last column,
        // and that is what Qt draws where the thread left the title.
        const QRect label(title->mapTo(&panel.window, QPoint(0, 0)), title->size());
        title->repaint(QRect(0, 0, 1, 1));
        const QImage last = log.slidFrames().back();
        EXPECT_EQ(difference(panel.backingStore().copy(label), last), "same") << "the backing store after the hand-back";
        EXPECT_EQ(difference(last, panel.repainted().copy(label)), "same");
        EXPECT_NE(slid.front(), last) << "the title scrolls";
        EXPECT_GT(title->offset(), 5);
        EXPECT_TRUE(title->isTicking());
    }
}

TEST(AsideAnimation, FramesThatCannotGoOnComeBackToTheMainThreadAndMayGoAsideAgain)
{
    // Frames that draw twice and then ask to go back, as the title does at the end of its
    // drawn stretch; unlike a failed put, this leaves the thread usable.
    struct TwiceThenBack : AsideAnimation::Frames {
        std::pair<QRect, int> advance(int) override { return {QRect(0, 0, 4, 2), ++calls <= 2 ? 1 : 0}; }
        void draw(QImage &frame, const QRect &) override { frame.fill(qRgba(0, 0, calls * 40, 255)); }
        int calls = 0;
    };
    auto log = std::make_shared<test::SinkLog>();
    QObject context;
    int ended = 0;
    AsideAnimation aside(std::make_unique<test::FakeSink>(log), &context, [&](bool failed) {
        EXPECT_FALSE(failed);
        ++ended;
    });
    QImage background(4, 2, QImage::Format_ARGB32_Premultiplied);
    background.fill(Qt::black);
    for (int round = 1; round <= 2; ++round) {
        aside.start(std::make_unique<TwiceThenBack>(), background, background, QPoint(10, 20));
        ASSERT_TRUE(test::spinUntil([&] { return ended == round; }));
        const AsideAnimation::Stopped stopped = aside.stop();
        ASSERT_TRUE(stopped.frames);
        EXPECT_EQ(static_cast<TwiceThenBack &>(*stopped.frames).calls, 3);
        EXPECT_EQ(stopped.shown.pixel(0, 0), qRgba(0, 0, 80, 255)) << "the last frame shown";
    }
    const auto puts = log->puts();
    ASSERT_EQ(puts.size(), 4u);
    EXPECT_EQ(puts.front().rect, QRect(10, 20, 4, 2));
    EXPECT_EQ(log->settles, 2);
}
