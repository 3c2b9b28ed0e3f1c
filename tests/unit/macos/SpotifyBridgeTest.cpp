// The Spotify bridge over a fake transport: the read rules, where completions run, and that
// commands go out in order only while Spotify runs.
#include <QPointer>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

#include "base/MainThread.h"
#include "core/SpotifyReply.h"
#include "sources/macos/SpotifyBridge.h"
#include "support/LogCapture.h"
#include "support/Wait.h"

using namespace velmora;

namespace {
// Stands in for Spotify: tests set `running` and `reply`, and the fake records which thread read
// it and which commands arrived.
class FakeTransport : public SpotifyTransport {
public:
    bool isRunning() const override { return running; }
    OSAResult readReply() override
    {
        readOnMainThread = isMainThread();
        return reply;
    }
    void perform(const SpotifyCommand &command) override
    {
        std::lock_guard lock(mutex);
        commands.push_back(command);
    }
    // Returns a copy made under the lock, so a test can compare it while another thread may still
    // append.
    std::vector<SpotifyCommand> performed()
    {
        std::lock_guard lock(mutex);
        return commands;
    }

    // Atomic because the test thread sets or checks these flags while the bridge may use the
    // transport from its queue. `reply` has no such guard, so set it before starting a read.
    std::atomic<bool> running{true};
    std::atomic<bool> readOnMainThread{false};
    OSAResult reply;
    std::mutex mutex;
    std::vector<SpotifyCommand> commands;
};

// Eight fields joined by character 31, the ASCII unit separator, so commas or spaces inside a
// title can't split a field.
const QString worked = QStringList{"abc", "Song", "Singer", "Album", "215000", "https://a.test/c.jpg", "playing", "61500"}
                           .join(QChar(31));
} // namespace

TEST(SpotifyBridgeTest, ReadRules)
{
    const QVariantMap details{{"error", "boom"}};
    // A null `log` doesn't demand silence: for a failed reply it leaves the log unchecked, while a
    // successful reply must log nothing.
    struct Row { const char *name; OSAResult reply; bool running; PlayerState expected; const char *log; };
    // The consent row has `running` false yet expects notAllowed, so a permission error outranks
    // the running check. For other failures `running` decides: -600 while running gives
    // nothingPlaying, 0 after a quit gives notRunning.
    const Row rows[] = {
        {"refused", OSAResult::failure(-1743, details), true, PlayerState::notAllowed(MediaSource::spotify),
         "Spotify read failed: [\"error\": \"boom\"]"},
        {"consent pending", OSAResult::failure(-1744, details), false, PlayerState::notAllowed(MediaSource::spotify), nullptr},
        {"other failure while running", OSAResult::failure(-600, details), true, PlayerState::nothingPlaying(), nullptr},
        {"other failure, quit meanwhile", OSAResult::failure(0, std::nullopt), false, PlayerState::notRunning(),
         "Spotify read failed: "},
        {"nothing loaded", OSAResult::success(QStringList{"", "", "", "", "0", "", "paused", "0"}.join(QChar(31))), true,
         PlayerState::nothingPlaying(), nullptr},
        {"worked reply", OSAResult::success(worked), true, SpotifyReply::parse(worked), nullptr},
    };
    for (const Row &row : rows) {
        auto transport = std::make_shared<FakeTransport>();
        transport->reply = row.reply;
        transport->running = row.running;
        SpotifyBridge bridge(transport);
        // Made anew for each row, so one row's lines can't count towards the next.
        test::LogCapture log;
        EXPECT_EQ(bridge.readState(), row.expected) << row.name;
        if (row.log) {
            EXPECT_EQ(log.lines(), QStringList{QString::fromUtf8(row.log)}) << row.name;
        }
        if (row.reply.ok) {
            EXPECT_TRUE(log.lines().isEmpty()) << row.name;
        }
    }
    // The worked row takes its expected value from the same parser, so this check shows that the
    // value is a real track and not an empty state matching itself.
    EXPECT_TRUE(SpotifyReply::parse(worked).isTrack());
}

TEST(SpotifyBridgeTest, FetchReadsOffTheMainThreadAndDeliversOnIt)
{
    auto transport = std::make_shared<FakeTransport>();
    transport->reply = OSAResult::success(worked);
    SpotifyBridge bridge(transport);
    std::optional<PlayerState> got;
    bool deliveredOnMain = false;
    bridge.fetch([&](PlayerState state) {
        deliveredOnMain = isMainThread();
        got = state;
    });
    // Holds because the main thread hasn't spun its event loop since fetch returned.
    EXPECT_FALSE(got.has_value()) << "a running Spotify is read asynchronously";
    ASSERT_TRUE(test::spinUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(deliveredOnMain);
    // The flag starts false, so this alone would pass with no read at all; the comparison below
    // proves the reply was fetched.
    EXPECT_FALSE(transport->readOnMainThread);
    EXPECT_EQ(*got, SpotifyReply::parse(worked));
}

TEST(SpotifyBridgeTest, FetchWhenNotRunningAnswersAtOnce)
{
    auto transport = std::make_shared<FakeTransport>();
    transport->running = false;
    SpotifyBridge bridge(transport);
    std::optional<PlayerState> got;
    bridge.fetch([&](PlayerState state) { got = state; });
    // There is no spin before this check, so the callback has to run inside fetch itself.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, PlayerState::notRunning());
}

TEST(SpotifyBridgeTest, NoDeliveryOnceTheBridgeIsGone)
{
    auto transport = std::make_shared<FakeTransport>();
    transport->reply = OSAResult::success(worked);
    auto *bridge = new SpotifyBridge(transport);
    bool called = false;
    bridge->fetch([&](PlayerState) { called = true; });
    delete bridge;
    // First let the queued read finish, then spin the main loop so that a delivery already posted
    // gets its chance to run. Without both waits the test could pass merely by ending too early.
    OSA::queue().waitUntilIdle();
    test::spinFor(50);
    EXPECT_FALSE(called);
}

TEST(SpotifyBridgeTest, CommandsInOrderOnlyWhileRunning)
{
    auto transport = std::make_shared<FakeTransport>();
    SpotifyBridge bridge(transport);
    bridge.playPause();
    bridge.next();
    bridge.previous();
    bridge.seek(61.9);
    // NaN and infinity must be dropped before reaching the transport: six calls leave four
    // commands.
    bridge.seek(std::numeric_limits<double>::quiet_NaN());
    bridge.seek(std::numeric_limits<double>::infinity());
    OSA::queue().waitUntilIdle();
    EXPECT_EQ(transport->performed(), (std::vector<SpotifyCommand>{SpotifyCommand::playPause(), SpotifyCommand::next(),
                                                                    SpotifyCommand::previous(), SpotifyCommand::seek(61.9)}));

    // Flipped after the queue has drained, so the earlier commands can't be caught by the change.
    transport->running = false;
    bridge.playPause();
    bridge.seek(3);
    OSA::queue().waitUntilIdle();
    // The recorded list is never cleared, so a count still at 4 means neither new command got
    // through.
    EXPECT_EQ(transport->performed().size(), 4u) << "commands to a Spotify that is not running are dropped";
}
