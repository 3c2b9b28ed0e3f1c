// The application's Now Playing client with the real library, perl and mpv: the track, its
// squared artwork, and commands that reach the player.
#include <QFile>
#include <gtest/gtest.h>

#include "integration/MprisHarness.h"
#include "sources/SystemNowPlaying.h"
#include "support/PrivateBus.h"
#include "support/Wait.h"

using namespace velmora;
using namespace velmora::test;

// Follows a real mpv through SystemNowPlaying and sends it commands through the same object. Each
// command is judged by the track the client shows afterwards, and the pause at the player as well,
// so the way out and the way back are both covered. The bus is declared first, so it is there
// before mpv and the client and goes after them.
TEST(SystemNowPlayingReal, TrackArtworkAndCommands)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    Mpv mpv;
    ASSERT_TRUE(mpv.waitPlaying());
    ASSERT_TRUE(spinUntil([] { return playerctl({"-p", "mpv", "metadata", "xesam:title"}) == "Tone One"; }, 10000));

    SystemNowPlaying::Options options;
    options.libraryPath = quillfeedPath();
    SystemNowPlaying np(options);
    np.ensureRunning();
    ASSERT_TRUE(spinUntil([&] { return np.track() && np.track()->name == "Tone One"; }, 20000));
    // A copy, so that later updates do not change it under the checks.
    const Track t = *np.track();
    EXPECT_EQ(t.appID, "mpv");
    EXPECT_EQ(t.artist, "Ann");
    EXPECT_EQ(t.album, "Test Tones");
    EXPECT_EQ(t.duration, 120);
    EXPECT_TRUE(t.isPlaying);
    EXPECT_EQ(np.image(t.artHash).size(), QSize(30, 30)) << "the 40 x 30 cover, squared";

    np.send(QStringLiteral("toggle"));
    EXPECT_TRUE(spinUntil([] { return playerctl({"-p", "mpv", "status"}) == "Paused"; }, 10000));
    EXPECT_TRUE(spinUntil([&] { return np.track() && !np.track()->isPlaying; }, 10000));
    np.send(QStringLiteral("seek"), 61.5);
    // The player is paused by now, so the position stays near the target while it is awaited.
    EXPECT_TRUE(spinUntil([&] { return np.track() && std::abs(np.track()->position - 61.5) < 2; }, 10000));
    np.send(QStringLiteral("next"));
    EXPECT_TRUE(spinUntil([&] { return np.track() && np.track()->name == "Tone Two"; }, 10000));

    np.stop();
    EXPECT_FALSE(np.track().has_value());
}
