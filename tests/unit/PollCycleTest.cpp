// The poll cycle of the playback with a fake fetch: one pending poll at most, the re-arm
// delays after a fetch (open 1 s, closed 2.5 s) and the diagnostic fake track.
#include <gtest/gtest.h>

#include "base/Clock.h"
#include "controller/Playback.h"
#include "support/FakeServices.h"
#include "controller/Services.h"
#include "support/ScratchSettings.h"
#include "support/Wait.h"

using namespace velmora;

namespace {
// Runs the playback controller with a fetch function supplied by the test, so no real player is
// asked. A call to poll starts the fetch, the fetch hands a state to its callback, and that
// callback stores the state and arms the next poll with a delay that depends on whether the panel
// is open. The tests read the pending delay instead of waiting for it. A fake track given through
// the switches takes another path, which skips the fetch.
Track sampleTrack()
{
    Track t;
    t.source = MediaSource::spotify;
    t.id = QStringLiteral("spotify:track:1");
    t.name = QStringLiteral("One");
    t.isPlaying = true;
    return t;
}

class PollCycle : public ::testing::Test {
protected:
    // The order of the members matters: the fakes are built from the settings and the clock, and
    // the reference below points into the fakes.
    ManualClock clock;
    test::ScratchSettings scratch;
    test::FakeServices fakes{scratch.settings, clock};
    Services &services = fakes.services;
};
} // namespace

TEST_F(PollCycle, LatestScheduleWins)
{
    Playback app(scratch.settings, *services.sources, *services.mediaKeys, clock);
    app.schedulePoll(2.5);
    // The second call replaces the first one and does not queue behind it, so one delay of 0.5 is
    // left.
    app.schedulePoll(0.5);
    ASSERT_TRUE(app.pendingPollDelay());
    EXPECT_NEAR(*app.pendingPollDelay(), 0.5, 0.05);
}

TEST_F(PollCycle, FetchStoresTheStateAndRearmsByPanelState)
{
    Playback app(scratch.settings, *services.sources, *services.mediaKeys, clock);
    int fetches = 0;
    // This fetch answers before it returns, so the state is stored and the next poll is armed as
    // soon as poll() comes back.
    app.setFetch([&](std::function<void(PlayerState)> done) {
        ++fetches;
        done(PlayerState::playing(sampleTrack()));
    });
    clock.advance(7);
    app.poll();
    EXPECT_EQ(fetches, 1);
    EXPECT_TRUE(app.state().isTrack());
    EXPECT_EQ(app.lastPoll(), clock.now());
    ASSERT_TRUE(app.pendingPollDelay());
    EXPECT_NEAR(*app.pendingPollDelay(), 2.5, 0.05); // closed

    // Set before the second poll, because the delay is chosen when the fetch completes.
    app.setPanelOpen(true);
    app.setFetch([](std::function<void(PlayerState)> done) { done(PlayerState::nothingPlaying()); });
    app.poll();
    EXPECT_EQ(app.state().kind(), PlayerState::Kind::nothingPlaying);
    EXPECT_NEAR(*app.pendingPollDelay(), 1.0, 0.05); // open
}

TEST_F(PollCycle, CompletionAfterTheControllerIsGoneDoesNothing)
{
    // Lives outside the inner block so that the callback outlasts the controller.
    std::function<void(PlayerState)> late;
    {
        Playback app(scratch.settings, *services.sources, *services.mediaKeys, clock);
        // Keeps the callback without calling it, like a slow source that is still working when the
        // controller goes away.
        app.setFetch([&](std::function<void(PlayerState)> done) { late = std::move(done); });
        app.poll();
    }
    // Calling an empty std::function would throw, so the test stops here if poll() never handed
    // over a callback.
    ASSERT_TRUE(late);
    late(PlayerState::nothingPlaying()); // must not touch the destroyed controller
}

TEST_F(PollCycle, FakeTrackReplacesTheSources)
{
    Switches sample;
    sample.fakeArt = QStringLiteral("http://127.0.0.1:8000/art.png");
    sample.fakeTitle = QStringLiteral("Night Drive");
    Playback app(scratch.settings, *services.sources, *services.mediaKeys, clock, sample);
    int fetches = 0;
    app.setFetch([&](std::function<void(PlayerState)>) { ++fetches; });
    app.poll();
    EXPECT_EQ(fetches, 0);
    ASSERT_TRUE(app.state().isTrack());
    const Track &t = app.state().track();
    EXPECT_EQ(t.name, QStringLiteral("Night Drive"));
    EXPECT_FALSE(t.artist.isEmpty()); // the built-in sample artist
    EXPECT_EQ(t.id, QStringLiteral("spotify:track:0fake"));
    EXPECT_EQ(t.artworkURLs, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:8000/art.png"))});
    EXPECT_EQ(t.duration, 208);
    EXPECT_EQ(t.position, 22);
    EXPECT_TRUE(t.isPlaying);
    // The fake track has its own re-arm delay of 2 s, neither the 1 s nor the 2.5 s of a real
    // fetch.
    EXPECT_NEAR(*app.pendingPollDelay(), 2.0, 0.05);
}

TEST_F(PollCycle, FakeArtThatIsNoUrlIsIgnored)
{
    // QUrl reads "not a url" as a relative path, so testing for a valid URL alone would let it
    // through.
    for (const char *value : {"", "not a url", "://x"}) {
        Switches sample;
        sample.fakeArt = QString::fromLatin1(value);
        Playback app(scratch.settings, *services.sources, *services.mediaKeys, clock, sample);
        EXPECT_FALSE(app.fakeTrack().has_value()) << value;
    }
}
