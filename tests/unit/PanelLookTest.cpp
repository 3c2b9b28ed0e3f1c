// The panel's look as numbers: the tint gradient's colours and the position shown between polls.
#include <gtest/gtest.h>

#include "core/PlaybackGuess.h"
#include "core/Tint.h"

using namespace velmora;

// Checks two calculations behind the panel's look. tintStops takes an optional pair of colours and
// gives three gradient stops from top to bottom, falling back to its own greys without a pair;
// shownPosition takes a polled Track and the seconds since that poll.
TEST(Tint, NoColoursGiveDarkGreys)
{
    const auto stops = tintStops(std::nullopt);
    for (const QColor &c : stops) {
        EXPECT_EQ(c.saturationF(), 0.0f);
        EXPECT_LT(c.valueF(), 0.12f);
    }
    EXPECT_NEAR(stops[0].alphaF(), 0.78, 0.001);
    EXPECT_NEAR(stops[1].alphaF(), 0.72, 0.001);
    EXPECT_NEAR(stops[2].alphaF(), 0.78, 0.001);
    EXPECT_GT(stops[0].valueF(), stops[2].valueF()); // lighter at the top
}

TEST(Tint, TopBrightenedBottomDarkenedHueKept)
{
    const QColor first = QColor::fromHsvF(0.6f, 0.8f, 0.5f), second = QColor::fromHsvF(0.1f, 0.5f, 0.9f);
    const auto stops = tintStops(std::pair{first, second});
    // The top takes its hue from the first colour and the bottom from the second. The values fit
    // factors of 1.3 and 0.7: 0.5 becomes 0.65 and 0.9 becomes 0.63. The same 1.3 would lift 0.9
    // to 1.17, hence the cap checked below.
    EXPECT_NEAR(stops[0].valueF(), 0.65, 0.01);
    EXPECT_NEAR(stops[0].hueF(), 0.6, 0.01);
    EXPECT_NEAR(stops[2].valueF(), 0.63, 0.01);
    EXPECT_NEAR(stops[2].hueF(), 0.1, 0.01);
    // Brightening stops at full brightness.
    EXPECT_FLOAT_EQ(tintStops(std::pair{QColor::fromHsvF(0.3f, 1, 0.9f), second})[0].valueF(), 1.0f);
    // The middle stop is the half blend of the two.
    const QColor mid = stops[1], top = stops[0], bottom = stops[2];
    EXPECT_NEAR(mid.redF(), (top.redF() + bottom.redF()) / 2, 0.01);
    EXPECT_NEAR(mid.blueF(), (top.blueF() + bottom.blueF()) / 2, 0.01);
}

TEST(PlaybackPosition, ExtrapolatesWhilePlayingAndNeverPassesTheEnd)
{
    struct Row { const char *name; bool playing; double position, duration, sincePoll, shown; };
    // The end is a hard limit: 207 + 3 = 210 is shown as 208. A duration of 0 therefore shows 0
    // even while playing, and a paused track ignores the 5 seconds.
    const Row rows[] = {
        {"playing", true, 22, 208, 1.5, 23.5},
        {"playing past the end", true, 207, 208, 3, 208},
        {"playing, no duration", true, 10, 0, 1, 0},
        {"paused", false, 22, 208, 5, 22},
    };
    for (const Row &row : rows) {
        Track t;
        t.isPlaying = row.playing;
        t.position = row.position;
        t.duration = row.duration;
        EXPECT_DOUBLE_EQ(shownPosition(t, row.sincePoll), row.shown) << row.name;
    }
}
