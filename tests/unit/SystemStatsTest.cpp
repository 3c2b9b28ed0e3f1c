// Statistics: tick deltas and wrap-around, shares and rounding, /proc parsing, the sampler over a
// fake probe, the real Linux probe, and the refresh's one-in-flight and drop rules.
#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <mutex>

#include "controller/StatsRefresher.h"
#include "core/Settings.h"
#include "core/SystemSnapshot.h"
#include "platform/SystemStats.h"
#include "support/ScratchSettings.h"
#include "support/Wait.h"

using namespace velmora;

// Works on the differences from the previous sample. In the second row the counters grow by 60,
// 30, 300 and 10, of which the third is idle, so 100 of 400 ticks are busy and the share is 25.
TEST(StatsMath, CpuShareOfNonIdleTicks)
{
    const CPUTicks base{1000, 500, 4000, 100};
    struct Row {
        const char *name;
        std::optional<CPUTicks> previous;
        CPUTicks now;
        double expected;
    } rows[] = {
        {"first sample only sets the baseline", std::nullopt, base, 0},
        {"100 busy and 300 idle ticks", base, {1060, 530, 4300, 110}, 25},
        {"all idle", base, {1000, 500, 4100, 100}, 0},
        {"all busy", base, {1100, 500, 4000, 100}, 100},
        {"no ticks at all", base, base, 0},
        {"a counter wrapped around", base, {5, 530, 4300, 110}, 0},
        {"idle wrapped around", base, {1060, 530, 3, 110}, 0},
    };
    // A counter below its previous value makes the whole reading 0, even if the other three moved
    // on normally. No ticks at all also gives 0 instead of a division by zero.
    for (const Row &r : rows)
        EXPECT_DOUBLE_EQ(cpuPercent(r.previous, r.now), r.expected) << r.name;
}

// Halves go up, so 43.5 becomes 44% and 99.5 becomes 100%. NaN and infinity are shown as 0%.
TEST(StatsMath, PercentTextRoundsHalfAwayFromZeroAndSurvivesNonsense)
{
    struct Row {
        double percent;
        const char *text;
    } rows[] = {{43.5, "44%"}, {43.4, "43%"}, {0, "0%"}, {99.5, "100%"}, {7.2, "7%"},
                {std::nan(""), "0%"}, {std::numeric_limits<double>::infinity(), "0%"}};
    for (const Row &r : rows)
        EXPECT_EQ(percentText(r.percent), QString::fromUtf8(r.text)) << r.percent;
    // The bar's fraction is capped at 1, so a share of 130 can't draw past the end.
    EXPECT_DOUBLE_EQ(barFraction(130), 1.0);
    EXPECT_DOUBLE_EQ(barFraction(std::nan("")), 0.0);
}

TEST(StatsMath, DiskShareAndDetail)
{
    // Used is total minus available, 994.66 - 582.1 = 412.56 GB, or about 41.5 percent, just under
    // the half. The detail text cuts the decimals off, as rounding would give 413/995.
    const DiskReading d = diskReading(994.66e9, 582.1e9);
    EXPECT_EQ(percentText(d.percent), QStringLiteral("41%"));
    EXPECT_EQ(diskDetailText(d.usedGB, d.totalGB), QStringLiteral("(412/994G)"));

    // An empty total must be caught before the division, and available space above the total must
    // not give a negative use.
    const DiskReading none = diskReading(0, 10);
    EXPECT_EQ(none.percent, 0);
    EXPECT_EQ(diskDetailText(none.usedGB, none.totalGB), QStringLiteral("(0/0G)"));
    EXPECT_EQ(diskDetailText(std::nan(""), -3), QStringLiteral("(0/0G)"));
    EXPECT_DOUBLE_EQ(diskReading(100, std::nan("")).percent, 100); // missing availability counts as 0
}

TEST(StatsMath, MemoryShare)
{
    EXPECT_DOUBLE_EQ(ramPercent(8e9, 2e9), 75);
    EXPECT_DOUBLE_EQ(ramPercent(0, 0), 0);
    EXPECT_DOUBLE_EQ(ramPercent(8e9, 9e9), 0); // more available than total: nothing used
}

TEST(StatsMath, ParsesProcFiles)
{
    // The kernel's order is user, nice, system, idle, with idle fourth, while the CPUTicks rows in
    // this document have idle third. The per-core line and the fields after idle don't count.
    const QByteArray stat = "cpu  4705 150 1120 16250 520 0 30 0 0 0\ncpu0 2000 50 500 8000 0 0 0 0 0 0\nintr 1\n";
    const auto ticks = parseProcStat(stat);
    ASSERT_TRUE(ticks);
    EXPECT_EQ(ticks->user, 4705u);
    EXPECT_EQ(ticks->nice, 150u);
    EXPECT_EQ(ticks->system, 1120u);
    EXPECT_EQ(ticks->idle, 16250u);
    // The line needs four readable numbers; too few, letters or an empty text give no ticks at
    // all.
    EXPECT_FALSE(parseProcStat("cpu 1 2\n"));
    EXPECT_FALSE(parseProcStat("cpu a b c d\n"));
    EXPECT_FALSE(parseProcStat(""));

    // The kB values are multiplied by 1024. With 4 of 16 million kB available, 75 percent is in
    // use, and MemFree plays no part.
    const auto mem = parseMemInfo("MemTotal:       16000000 kB\nMemFree: 100 kB\nMemAvailable:    4000000 kB\n");
    ASSERT_TRUE(mem);
    EXPECT_DOUBLE_EQ(mem->totalBytes, 16000000.0 * 1024);
    EXPECT_DOUBLE_EQ(ramPercent(mem->totalBytes, mem->availableBytes), 75);
    // Without MemAvailable there is no result, as a share can't be worked out from the total
    // alone.
    EXPECT_FALSE(parseMemInfo("MemTotal: 5 kB\n"));
}

namespace {

// A probe that answers from fields the test sets; optionally holds each sample until released.
class FakeProbe : public SystemProbe {
public:
    std::optional<CPUTicks> ticks;
    // These defaults give 75 percent memory and 41 percent disk, so a test needs to set only what
    // it changes.
    std::optional<MemoryInfo> mem{MemoryInfo{8e9, 2e9}};
    std::optional<VolumeSpace> space{VolumeSpace{994.66e9, 582.1e9}};
    // Atomic because the sampling queue's thread uses these two while the test's thread reads one
    // and sets the other.
    std::atomic<int> samples{0};
    std::atomic<bool> hold{false};

    std::optional<CPUTicks> cpuTicks() override
    {
        // Counted before the wait, so a sample that is still held already shows in the count.
        ++samples;
        while (hold)
            QThread::msleep(1);
        return ticks;
    }
    std::optional<MemoryInfo> memory() override { return mem; }
    std::optional<VolumeSpace> volume(const QString &) override { return space; }
};

} // namespace

TEST(SystemStats, BaselineThenShareAndFailuresGiveZero)
{
    auto probe = std::make_unique<FakeProbe>();
    // The raw pointer lets the test change the readings after the probe has moved into stats,
    // which must therefore outlive its use.
    FakeProbe *p = probe.get();
    SystemStats stats(std::move(probe));
    p->ticks = CPUTicks{1000, 500, 4000, 100};
    EXPECT_EQ(stats.cpu(), 0);
    p->ticks = CPUTicks{1060, 530, 4300, 110};
    EXPECT_DOUBLE_EQ(stats.cpu(), 25);

    p->ticks.reset(); // a failed read keeps the baseline
    EXPECT_EQ(stats.cpu(), 0);
    ASSERT_TRUE(stats.lastCPUTicks());
    EXPECT_EQ(stats.lastCPUTicks()->user, 1060u);

    p->ticks = CPUTicks{10, 10, 10, 10}; // wrapped: 0, and the new counters become the baseline
    EXPECT_EQ(stats.cpu(), 0);
    // Measured against the new baseline of four tens, user and idle each grew by 10, so half the
    // ticks are busy.
    p->ticks = CPUTicks{20, 10, 20, 10};
    EXPECT_DOUBLE_EQ(stats.cpu(), 50);

    p->mem.reset();
    p->space.reset();
    const SystemSnapshot s = stats.sample();
    EXPECT_EQ(s.ramPercent, 0);
    EXPECT_EQ(s.diskPercent, 0);
    EXPECT_EQ(s.diskTotalGB, 0);
}

TEST(SystemStats, ReadsThisMachine)
{
    SystemStats stats; // the real /proc and statvfs
    // The first reading only sets the baseline. The pause lets the counters move before the sample
    // that is checked.
    stats.cpu();
    QThread::msleep(30);
    const SystemSnapshot s = stats.sample();
    // A CPU share of 0 is allowed because the machine may be idle, while memory and disk must show
    // some use.
    EXPECT_GE(s.cpuPercent, 0);
    EXPECT_LE(s.cpuPercent, 100);
    EXPECT_GT(s.ramPercent, 0);
    EXPECT_LT(s.ramPercent, 100);
    EXPECT_GT(s.diskTotalGB, 0);
    EXPECT_GT(s.diskPercent, 0);
    EXPECT_LE(s.diskUsedGB, s.diskTotalGB);
}

class StatsRefresh : public ::testing::Test {
protected:
    void SetUp() override { scratch.settings.set(Settings::rightSide, QStringLiteral("stats")); }
    // The hold has to be lifted before the wait, or a sample still in the probe would keep the
    // queue from ever becoming idle. With no refresher made, probe is null.
    void TearDown() override
    {
        if (probe)
            probe->hold = false;
        queue.waitUntilIdle();
    }

    test::ScratchSettings scratch;
    FakeProbe *probe = nullptr;
    std::shared_ptr<SystemStats> stats; // keeps the probe alive until TearDown releases it
    // Declared after stats, so it is destroyed first, while the statistics its work may use still
    // exist.
    SerialQueue queue{"velmora.stats.test"};
    // Hands the same SystemStats to the refresher and the fixture, so probe stays valid even after
    // a test destroys the refresher.
    std::unique_ptr<StatsRefresher> makeRefresher()
    {
        auto p = std::make_unique<FakeProbe>();
        probe = p.get();
        probe->ticks = CPUTicks{1, 1, 1, 1};
        stats = std::make_shared<SystemStats>(std::move(p));
        return std::make_unique<StatsRefresher>(scratch.settings, stats, queue);
    }
};

TEST_F(StatsRefresh, AtMostOneSampleInFlightAndResultOnMainThread)
{
    auto refresher = makeRefresher();
    std::vector<SystemSnapshot> shown;
    bool onMain = true;
    QObject::connect(refresher.get(), &StatsRefresher::snapshotTaken, [&](const SystemSnapshot &s) {
        // Kept as a running result, so one delivery on another thread fails the test even if later
        // ones are right.
        onMain = onMain && QThread::currentThread() == qApp->thread();
        shown.push_back(s);
    });
    // Holding the probe keeps the first sample in flight for certain, so the next two calls must
    // find the refresher busy.
    probe->hold = true;
    refresher->refreshStats();
    refresher->refreshStats(); // dropped: one is in flight
    refresher->refreshStats();
    EXPECT_TRUE(refresher->isBusy());
    probe->hold = false;
    ASSERT_TRUE(test::spinUntil([&] { return !shown.empty(); }));
    // Waits on after the first result, so that a sample wrongly queued by the extra calls would
    // show up.
    test::spinFor(50);
    EXPECT_EQ(probe->samples.load(), 1);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(refresher->isBusy());
    EXPECT_EQ(percentText(shown[0].diskPercent), QStringLiteral("41%"));

    refresher->refreshStats(); // free again
    ASSERT_TRUE(test::spinUntil([&] { return shown.size() == 2; }));
}

// The setting is looked at twice: before a sample is started and again when its result comes back.
TEST_F(StatsRefresh, NothingWithoutStatsAndLateResultsAfterASwitchAreDropped)
{
    auto refresher = makeRefresher();
    int shown = 0;
    QObject::connect(refresher.get(), &StatsRefresher::snapshotTaken, [&](const SystemSnapshot &) { ++shown; });

    scratch.settings.set(Settings::rightSide, QStringLiteral("apps"));
    refresher->refreshStats();
    queue.waitUntilIdle();
    EXPECT_EQ(probe->samples.load(), 0);

    scratch.settings.set(Settings::rightSide, QStringLiteral("stats"));
    probe->hold = true;
    refresher->refreshStats();
    // The switch happens while the sample is held, so the probe is counted once but its result
    // isn't shown. The refresher must still become free again.
    scratch.settings.set(Settings::rightSide, QStringLiteral("apps"));
    probe->hold = false;
    ASSERT_TRUE(test::spinUntil([&] { return !refresher->isBusy(); }));
    EXPECT_EQ(probe->samples.load(), 1);
    EXPECT_EQ(shown, 0);
}

TEST_F(StatsRefresh, AGoneRefresherIgnoresItsLateSample)
{
    auto refresher = makeRefresher();
    int shown = 0;
    QObject::connect(refresher.get(), &StatsRefresher::snapshotTaken, [&](const SystemSnapshot &) { ++shown; });
    probe->hold = true;
    refresher->refreshStats();
    // The sample is still held at this point, so it finishes only after its refresher has gone.
    refresher.reset();
    probe->hold = false;
    queue.waitUntilIdle();
    // Waiting for the queue only ends the sampling; the event loop must run as well, for a
    // delivery to the main thread to come through.
    test::spinFor(30);
    EXPECT_EQ(shown, 0);
}
