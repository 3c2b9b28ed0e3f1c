// The coalescing rule for pushed changes, driven over a manual clock in steps of a millisecond by
// an owner that starts a merge whenever the rule says so: a change after quiet merges at once, a
// burst merges at most once a frame and keeps merging while it lasts, a read under way is waited
// for (and one begun during it takes nothing in), a command in flight holds changes until its
// confirming read, and a read that never answers stops holding after its bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "base/Clock.h"
#include "core/PushCoalescer.h"

using namespace velmora;

namespace {
constexpr int never = std::numeric_limits<int>::max(); // a read that never answers

struct Event {
    enum Kind { push, poll, command } kind;
    int atMs;
    double settle = 0; // command: seconds until its confirming poll
};

struct Merge {
    int startMs;
    bool pushed; // started by the rule, not by a poll
};

// Runs the events from 0 to `untilMs`; every read takes `readMs`. The owner starts a pushed merge
// in the same millisecond the rule allows it.
std::vector<Merge> run(const std::vector<Event> &events, int readMs, int untilMs)
{
    ManualClock clock(0);
    PushCoalescer rule;
    struct Reading {
        int ticket;
        long long endMs;
    };
    std::vector<Reading> reading;
    std::vector<Merge> merges;
    const auto start = [&](int ms, bool pushed) {
        const int ticket = rule.mergeStarted(clock.now());
        reading.push_back({ticket, readMs == never ? std::numeric_limits<long long>::max() : ms + (long long)readMs});
        merges.push_back({ms, pushed});
    };
    for (int ms = 0; ms <= untilMs; ++ms) {
        clock.set(ms / 1000.0);
        std::erase_if(reading, [&](const Reading &r) {
            if (r.endMs > ms)
                return false;
            rule.mergeFinished(r.ticket);
            return true;
        });
        for (const Event &e : events) {
            if (e.atMs != ms)
                continue;
            switch (e.kind) {
            case Event::push: rule.pushed(); break;
            case Event::poll: start(ms, false); break;
            case Event::command: rule.commandSent(clock.now(), e.settle); break;
            }
        }
        if (const std::optional<double> at = rule.nextMerge(clock.now()); at && *at <= clock.now())
            start(ms, true);
    }
    return merges;
}

std::vector<int> pushedStarts(const std::vector<Merge> &merges)
{
    std::vector<int> starts;
    for (const Merge &m : merges)
        if (m.pushed)
            starts.push_back(m.startMs);
    return starts;
}

Event push(int ms) { return {Event::push, ms}; }
Event poll(int ms) { return {Event::poll, ms}; }
Event command(int ms, double settle) { return {Event::command, ms, settle}; }
} // namespace

TEST(PushCoalescer, WhenPushedChangesMerge)
{
    struct Row {
        const char *name;
        std::vector<Event> events;
        int readMs;
        std::vector<int> pushedMergesMs;
    };
    const Row rows[] = {
        {"one change after quiet merges at once", {push(0)}, 5, {0}},
        {"changes within a frame share the next frame's merge", {push(0), push(5), push(10)}, 3, {0, 17}},
        {"a change during a read waits for it, then merges once", {push(0), push(10), push(12)}, 40, {0, 40}},
        {"a poll under way makes a change wait for its answer", {poll(0), push(5)}, 30, {30}},
        {"a poll begun during a read takes nothing in", {poll(0), push(10), poll(20)}, 40, {60}},
        {"a poll right before the change leaves it for the next frame", {poll(100), push(101)}, 2, {117}},
        {"no change, no pushed merge", {poll(0), poll(1000)}, 5, {}},
        {"a command in flight holds a change until its confirming poll, which takes it in",
         {command(0, 0.5), push(100), push(200), poll(500)}, 10, {}},
        {"without that poll the held change merges a frame after it was due", {command(0, 0.5), push(100)}, 10, {517}},
        {"a change after the command settled merges at once", {command(0, 0.5), push(700)}, 10, {700}},
        {"a second command extends the hold", {command(0, 0.5), push(100), command(400, 0.5)}, 10, {917}},
        {"a read that never answers holds changes for its bound only", {poll(0), push(100)}, never, {2000}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(pushedStarts(run(row.events, row.readMs, 2500)), row.pushedMergesMs) << row.name;
}

TEST(PushCoalescer, BurstsMergeOncePerFrameWhileTheyLastAndTheLastChangeIsMerged)
{
    const auto burst = [](int fromMs, int toMs, int everyMs) {
        std::vector<Event> events;
        for (int ms = fromMs; ms <= toMs; ms += everyMs)
            events.push_back(push(ms));
        return events;
    };
    std::vector<Event> leaving = burst(0, 300, 1);
    leaving.push_back(push(310)); // the player leaves while the merge begun at 300 still reads
    std::vector<Event> polled = burst(0, 999, 1);
    for (int ms = 0; ms < 1000; ms += 250)
        polled.push_back(poll(ms));

    struct Row {
        const char *name;
        std::vector<Event> events;
        int readMs;
    };
    const Row rows[] = {
        {"a thousand changes a second, quick reads", burst(0, 999, 1), 2},
        {"a thousand changes a second, reads slower than a frame", burst(0, 999, 1), 40},
        {"a player leaving mid-burst", leaving, 25},
        {"a burst with polls of its own", polled, 5},
        {"changes every 10 ms", burst(0, 995, 10), 3},
    };
    for (const Row &row : rows) {
        const std::vector<Merge> merges = run(row.events, row.readMs, 2500);
        int lastPush = 0;
        for (const Event &e : row.events)
            if (e.kind == Event::push)
                lastPush = std::max(lastPush, e.atMs);
        const std::vector<int> pushed = pushedStarts(merges);
        ASSERT_FALSE(pushed.empty()) << row.name;
        EXPECT_LE(int(pushed.size()), (pushed.back() - pushed.front()) / 16 + 1) << row.name << ": at most one merge a frame";
        for (size_t i = 1; i < merges.size(); ++i) {
            const int gap = merges[i].startMs - merges[i - 1].startMs;
            if (merges[i].pushed)
                EXPECT_GE(gap, 16) << row.name << ": merge " << i;
            if (merges[i].startMs <= lastPush)
                EXPECT_LE(gap, std::max(17, row.readMs) + 1) << row.name << ": the burst keeps merging, merge " << i;
        }
        int after = 0;
        for (const Merge &m : merges)
            after += m.startMs >= lastPush;
        EXPECT_EQ(after, 1) << row.name << ": exactly one merge after the last change";
    }
}
