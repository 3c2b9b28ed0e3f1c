// The scrolling title over a fake clock: when it scrolls, its loop timing and pause, the fade
// edges, that nothing ticks while the text fits or the label is hidden, and the still title.
#include <QCoreApplication>
#include <QFontMetricsF>
#include <cmath>
#include <gtest/gtest.h>

#include "base/Clock.h"
#include "views/MarqueeLabel.h"
#include "views/ToolTipText.h"

using namespace velmora;

namespace {
constexpr double tick = 1.0 / 60;

MarqueeLabel *labelOfWidth(ManualClock &clock, const QString &text, double widthOverText)
{
    auto *label = new MarqueeLabel(nullptr, clock);
    label->setText(text);
    label->resize(int(label->textWidth() + widthOverText), 22);
    return label;
}
} // namespace

TEST(MarqueeLabel, ScrollsOnlyWhenWiderThanTheLabelLessFour)
{
    ManualClock clock;
    const QString text = QStringLiteral("A title that is long enough");
    std::unique_ptr<MarqueeLabel> fits(labelOfWidth(clock, text, 4));
    std::unique_ptr<MarqueeLabel> over(labelOfWidth(clock, text, 3));
    fits->show();
    over->show();
    EXPECT_FALSE(fits->overflows());
    EXPECT_FALSE(fits->isTicking());
    EXPECT_FALSE(fits->fadeLocations());
    EXPECT_TRUE(over->overflows());
    EXPECT_TRUE(over->isTicking());
    EXPECT_TRUE(over->fadeLocations());

    over->hide(); // nobody sees it: no tick
    EXPECT_FALSE(over->isTicking());
    over->show();
    EXPECT_TRUE(over->isTicking());
    over->resize(int(over->textWidth() + 40), 22); // wider now: centred, no tick
    EXPECT_FALSE(over->isTicking());
    EXPECT_FALSE(over->fadeLocations());
}

TEST(MarqueeLabel, LoopsAtPointSixPerTickWithAPauseAtTheStart)
{
    ManualClock clock;
    std::unique_ptr<MarqueeLabel> label(labelOfWidth(clock, QStringLiteral("Something rather long to scroll along"), -100));
    const double loop = label->textWidth() + MarqueeLabel::gap;

    for (int i = 0; i < 80; ++i) { // 1.33 s: still pausing
        clock.advance(tick);
        label->step();
    }
    EXPECT_EQ(label->offset(), 0);
    clock.set(label->pauseUntil());
    label->step();
    EXPECT_DOUBLE_EQ(label->offset(), 0.6);

    int ticks = 1;
    while (label->offset() != 0 && ticks < 100000) {
        clock.advance(tick);
        label->step();
        ++ticks;
    }
    EXPECT_GE(ticks, int(std::floor(loop / 0.6)));
    EXPECT_LE(ticks, int(std::ceil(loop / 0.6)) + 1);
    EXPECT_DOUBLE_EQ(label->pauseUntil(), clock.now() + MarqueeLabel::pause);
    clock.advance(1.4);
    label->step();
    EXPECT_EQ(label->offset(), 0); // paused again at its start
}

TEST(MarqueeLabel, SameTextKeepsScrollingNewTextStartsOver)
{
    ManualClock clock;
    const QString text = QStringLiteral("Something rather long to scroll along");
    std::unique_ptr<MarqueeLabel> label(labelOfWidth(clock, text, -100));
    clock.advance(2);
    for (int i = 0; i < 10; ++i)
        label->step();
    EXPECT_NEAR(label->offset(), 6, 1e-9);
    label->setText(text);
    EXPECT_NEAR(label->offset(), 6, 1e-9);
    label->setText(text + QStringLiteral("!"));
    EXPECT_EQ(label->offset(), 0);
    EXPECT_DOUBLE_EQ(label->pauseUntil(), clock.now() + 1.5);
}

TEST(MarqueeLabel, FadeIsFourteenPointsAtMostFortyFivePercent)
{
    ManualClock clock;
    MarqueeLabel label(nullptr, clock);
    label.setText(QStringLiteral("A title far wider than every label in this test"));
    label.resize(200, 22);
    label.show();
    ASSERT_TRUE(label.fadeLocations());
    const auto wide = *label.fadeLocations();
    EXPECT_DOUBLE_EQ(wide[0], 0);
    EXPECT_DOUBLE_EQ(wide[1], 0.07);
    EXPECT_DOUBLE_EQ(wide[2], 0.93);
    EXPECT_DOUBLE_EQ(wide[3], 1);
    label.resize(20, 22);
    EXPECT_DOUBLE_EQ((*label.fadeLocations())[1], 0.45);
}

TEST(MarqueeLabel, AVeryLongTitleIsDrawnAndKeepsOnlyTheVisibleStretch)
{
    ManualClock clock;
    MarqueeLabel label(nullptr, clock);
    label.setText(QString(1000, QLatin1Char('W'))); // the longest title a player can give us
    label.setColor(Qt::red);
    label.resize(300, 22);
    label.show();
    const auto inked = [&label] {
        const QImage shot = label.grab().toImage();
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                count += qRed(shot.pixel(x, y)) > 200 && qGreen(shot.pixel(x, y)) < 80;
        return count;
    };
    EXPECT_GT(inked(), 100);
    EXPECT_LE(label.bufferedWidth(), 2 * 300 + 1);

    clock.advance(MarqueeLabel::pause);
    while (label.offset() < label.textWidth() / 2) // far into the text
        label.step();
    EXPECT_GT(inked(), 100);
    EXPECT_LE(label.bufferedWidth(), 2 * 300 + 1);
}

TEST(MarqueeLabel, ATitleOfUsualLengthIsDrawnOnceForItsWholeLoop)
{
    // Drawn again for each stretch, the title's thread would hand it back every few seconds.
    ManualClock clock;
    MarqueeLabel label(nullptr, clock);
    label.setText(QStringLiteral("A title of the usual length, long enough to scroll well past a stretch of twice the label"));
    label.resize(150, 22);
    label.show();
    (void)label.grab();
    const double loop = label.textWidth() + MarqueeLabel::gap + label.width();
    ASSERT_GT(loop, 2 * 256.0) << "longer than the stretch a very long title keeps";
    EXPECT_EQ(label.bufferedFrom(), 0);
    EXPECT_GE(label.bufferedWidth(), loop);

    clock.advance(MarqueeLabel::pause);
    bool wrapped = false;
    for (double last = 0; !wrapped || label.offset() < 40; last = label.offset()) {
        clock.advance(tick);
        label.step();
        (void)label.grab();
        wrapped = wrapped || label.offset() < last;
        ASSERT_EQ(label.bufferedFrom(), 0) << "drawn afresh at offset " << label.offset();
    }
}

TEST(MarqueeLabel, SkippedTicksChangeNoPixelAndAreReplayedExactly)
{
    // One label ticks every frame; the other sleeps through the ticks its lookahead says draw
    // nothing, and catches up when it wakes. They must agree at every wake, and the every-frame
    // label must not have moved to another pixel in between: the picture changes at the same
    // frames. Over two loops, pauses included.
    ManualClock clock;
    const QString text = QStringLiteral("A title long enough to scroll");
    std::unique_ptr<MarqueeLabel> everyTick(labelOfWidth(clock, text, -100));
    std::unique_ptr<MarqueeLabel> skipping(labelOfWidth(clock, text, -100));
    const int loop = int(std::ceil((everyTick->textWidth() + MarqueeLabel::gap) / MarqueeLabel::stepSize)) + 90;
    int wakes = 0, frames = 0, due = 1, waited = 0;
    int lastPixel = qRound(-everyTick->offset());
    while (frames < 2 * loop) {
        clock.advance(tick);
        ++frames;
        ++waited;
        everyTick->step();
        const int pixel = qRound(-everyTick->offset());
        if (waited < due) {
            ASSERT_EQ(pixel, lastPixel) << "frame " << frames << " was skipped but moved the text";
            continue;
        }
        due = skipping->advance(waited);
        ASSERT_GE(due, 1);
        ASSERT_DOUBLE_EQ(skipping->offset(), everyTick->offset()) << "frame " << frames;
        ASSERT_DOUBLE_EQ(skipping->pauseUntil(), everyTick->pauseUntil()) << "frame " << frames;
        lastPixel = pixel;
        waited = 0;
        ++wakes;
    }
    // 36 pixels a second at 60 frames, and no wake during the pauses.
    EXPECT_LT(wakes, frames * 2 / 3);
}

TEST(MarqueeLabel, HeldStillATooWideTitleIsCutWithAnEllipsisAndWholeInItsToolTip)
{
    ManualClock clock;
    const QString text = QStringLiteral("A title far too long for the label <b>it</b> sits in");
    std::unique_ptr<MarqueeLabel> label(labelOfWidth(clock, text, -120));
    label->setColor(Qt::red);
    label->show();
    ASSERT_TRUE(label->isTicking());
    label->setScrolls(false);
    EXPECT_FALSE(label->isTicking());
    EXPECT_FALSE(label->fadeLocations());
    EXPECT_TRUE(label->stillText().endsWith(QChar(0x2026))) << qPrintable(label->stillText());
    EXPECT_LE(QFontMetricsF(label->labelFont()).horizontalAdvance(label->stillText()), label->width() - 4);
    EXPECT_EQ(label->toolTip(), plainToolTip(text)) << "the whole title, as plain text";

    const QImage before = label->grab().toImage();
    clock.advance(5);
    QCoreApplication::processEvents();
    EXPECT_EQ(label->offset(), 0);
    EXPECT_EQ(label->grab().toImage(), before) << "the title does not move";

    label->setText(QStringLiteral("Short")); // fits: whole, no tool tip
    EXPECT_EQ(label->stillText(), QStringLiteral("Short"));
    EXPECT_TRUE(label->toolTip().isEmpty());
    label->setText(text);
    label->setScrolls(true); // scrolling again: the loop starts, the tool tip goes
    EXPECT_TRUE(label->isTicking());
    EXPECT_TRUE(label->toolTip().isEmpty());
}
