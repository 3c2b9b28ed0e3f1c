// Media-key listening through a fake tap: the log lines, a grab that fails, stopping at once,
// and where each press goes (Velmora, or the system's player), with repeats sending nothing.
#include <gtest/gtest.h>

#include "sources/MediaKeys.h"
#include "support/LogCapture.h"

using namespace velmora;

namespace {
struct FakeTapState {
    bool canStart = true;
    bool trusted = true;
    bool listening = false;
    MediaKeyTap::Listener listener;
};

class FakeTap : public MediaKeyTap {
public:
    explicit FakeTap(FakeTapState *s) : s_(s) {}
    bool start(Listener l) override
    {
        // A refused start leaves both the listening flag and the listener untouched, as a failed
        // grab would.
        if (!s_->canStart)
            return false;
        s_->listening = true;
        s_->listener = std::move(l);
        return true;
    }
    void stop() override { s_->listening = false; s_->listener = {}; }
    bool isListening() const override { return s_->listening; }
    bool isTrusted() const override { return s_->trusted; }

private:
    FakeTapState *s_;
};
} // namespace

TEST(MediaKeysTest, StartLogsAndStopReleasesAtOnce)
{
    test::LogCapture log;
    FakeTapState tap;
    MediaKeys keys(std::make_unique<FakeTap>(&tap));
    keys.start();
    keys.start(); // already listening: nothing more
    EXPECT_TRUE(tap.listening);
    // The whole list is compared, so a second start() that logged anything again would fail here.
    EXPECT_EQ(log.lines(), (QStringList{"Media keys: Accessibility permission granted", "Media keys: listening"}));
    keys.stop();
    EXPECT_FALSE(tap.listening);
}

TEST(MediaKeysTest, FailedGrabIsLoggedAndLeavesTheKeysAlone)
{
    test::LogCapture log;
    FakeTapState tap;
    tap.canStart = false;
    MediaKeys keys(std::make_unique<FakeTap>(&tap));
    keys.start();
    EXPECT_FALSE(keys.isListening());
    EXPECT_TRUE(log.lines().contains("Media keys: could not create the event tap"));
}

TEST(MediaKeysTest, WithoutPermissionItWaitsAndRetries)
{
    test::LogCapture log;
    FakeTapState tap;
    // canStart stays true, so the waiting can only come from the missing permission.
    tap.trusted = false;
    MediaKeys keys(std::make_unique<FakeTap>(&tap));
    keys.start();
    EXPECT_TRUE(keys.isWaitingForPermission());
    EXPECT_TRUE(log.lines().contains("Media keys: Accessibility permission MISSING"));
    keys.stop();
    EXPECT_FALSE(keys.isWaitingForPermission());
}

TEST(MediaKeysTest, PressesGoToVelmoraOrTheSystemOnce)
{
    test::LogCapture log;
    FakeTapState tap;
    MediaKeys keys(std::make_unique<FakeTap>(&tap));
    QStringList handled, passed;
    // Claims next alone: playPause returns false and must therefore fall through to passToSystem.
    keys.handler = [&](MediaKey k) { handled << keyName(k); return k == MediaKey::next; };
    keys.passToSystem = [&](MediaKey k) { passed << keyName(k); };
    keys.start();
    ASSERT_TRUE(tap.listener);

    // Five events, two real presses: code 16 down, its repeat (third field true) and its release,
    // then 17 down and up.
    for (const MediaKeyGate::Event &e : {MediaKeyGate::Event{16, true, false}, MediaKeyGate::Event{16, true, true},
                                         MediaKeyGate::Event{16, false, false}, MediaKeyGate::Event{17, true, false},
                                         MediaKeyGate::Event{17, false, false}})
        tap.listener(e);

    EXPECT_EQ(handled, (QStringList{"playPause", "next"}));
    EXPECT_EQ(passed, QStringList{"playPause"}) << "the repeat and the release send nothing";
    EXPECT_TRUE(log.lines().contains("Media key playPause pressed -> left to macOS"));
    EXPECT_TRUE(log.lines().contains("Media key next pressed -> Velmora handled it"));
}
