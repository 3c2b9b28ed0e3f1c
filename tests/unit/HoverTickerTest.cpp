// The polling hover ticker (the native Wayland route's, over what its surfaces saw): its samples
// carry the pointer as its reading gives it, buttons included, so a seek drag held still on a
// layer surface stands through any number of ticks, and a drag whose release was lost is still
// cleared after two. The heartbeat it shares with the watchdog's thread follows its beats.
#include <gtest/gtest.h>
#include <vector>

#include "core/PanelRepair.h"
#include "platform/HoverTicker.h"
#include "support/Wait.h"

using namespace velmora;

TEST(HoverTicker, APollingTickerCarriesTheButtonsItsReadingSaw)
{
    struct Row {
        const char *name;
        unsigned held;   // the buttons the reading gives
        int stuckAtTick; // the tick at which the drag counts as stuck; 0: never
    };
    const Row rows[] = {
        {"the left button held still on the seek bar", 1u, 0},
        {"the right button held", 4u, 0},
        {"nothing held: the release was lost", 0u, 2},
    };
    constexpr int ticks = 5;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Pointer::Sample seen{QPointF(900, 87), row.held}; // over the seek bar
        ManualClock clock;
        PanelRepair repair(clock);
        std::vector<Pointer::Sample> samples;
        const auto ticker = HoverTicker::polling(5, clock, [&] { return seen; }, [&](const Pointer::Sample &s) { samples.push_back(s); });
        ticker->setInterest(SampleNeed::every);
        ASSERT_TRUE(test::spinUntil([&] { return samples.size() >= std::size_t(ticks); }, 5000));
        for (int tick = 1; tick <= ticks; ++tick) {
            const Pointer::Sample &sample = samples[std::size_t(tick - 1)];
            EXPECT_EQ(sample.buttons, row.held) << "tick " << tick;
            EXPECT_EQ(sample.position, seen.position) << "tick " << tick;
            EXPECT_EQ(repair.dragIsStuck(true, sample.buttons), row.stuckAtTick != 0 && tick >= row.stuckAtTick) << "tick " << tick;
        }
    }
}

TEST(HoverTicker, TheSharedHeartbeatFollowsEachBeatAndStopsWithTheTicker)
{
    ManualClock clock(500);
    auto heartbeat = std::make_shared<HoverTicker::Heartbeat>(-1e9);
    {
        const auto ticker = HoverTicker::polling(5, clock, [] { return Pointer::Sample{}; }, [](const Pointer::Sample &) {}, heartbeat);
        ticker->setInterest(SampleNeed::every);
        clock.set(510);
        EXPECT_TRUE(test::spinUntil([&] { return heartbeat->load() == 510; }, 5000));
        EXPECT_EQ(ticker->lastBeat(), 510);
    }
    clock.set(520);
    test::spinFor(50);
    EXPECT_EQ(heartbeat->load(), 510) << "a ticker gone beats no more, so the watchdog finds it quiet";
}
