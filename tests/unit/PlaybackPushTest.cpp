// Pushed changes through the playback owner, over a fake MPRIS service and hand-fed Now Playing
// lines: a player's signal or a line that is news is fetched and shown at once, a burst costs one
// fetch and a change within a frame of the last fetch waits for the next frame, a change pushed during a fetch is fetched again once it answers, push
// switched off leaves changes to the poll, and a command in flight holds them until the poll that
// confirms it.
#include <gtest/gtest.h>

#include "support/FakeReaders.h"
#include "controller/Playback.h"
#include "platform/MediaKeyTap.h"
#include "sources/MediaKeys.h"
#include "sources/MediaSources.h"
#include "support/ScratchSettings.h"
#include "support/Wait.h"

using namespace velmora;

namespace {
Track song(bool playing)
{
    Track t;
    t.source = MediaSource::system;
    t.appID = QStringLiteral("mpv");
    t.id = QStringLiteral("mpv|Song|");
    t.name = QStringLiteral("Song");
    t.isPlaying = playing;
    t.duration = 100;
    return t;
}

QByteArray line(const char *title, double elapsed)
{
    return QByteArray(R"({"title":")") + title + R"(","duration":200,"elapsed":)" + QByteArray::number(elapsed) +
           R"(,"playing":1,"bundle":"vlc"})" "\n";
}

class PlaybackPush : public ::testing::Test {
protected:
    void SetUp() override
    {
        MediaSources::Readers readers;
        readers.spotify = new test::FakeSpotify;
        SystemNowPlaying::Options options;
        options.libraryPath = QString(); // no Quillfeed; lines are fed by hand
        options.clock = &clock;
        readers.system = system = new SystemNowPlaying(options);
        readers.players = new MprisPlayers(service, clock);
        sources = std::make_unique<MediaSources>(readers, clock);
        app = std::make_unique<Playback>(scratch.settings, *sources, keys, clock);
        app->setFetch([this](std::function<void(PlayerState)> done) {
            ++fetches;
            if (holdAnswers)
                unanswered.push_back(std::move(done));
            else
                done(held);
        });
        QObject::connect(app.get(), &Playback::changed, [this] { ++shown; });
    }

    ManualClock clock;
    test::ScratchSettings scratch;
    std::shared_ptr<test::FakeMprisService> service = std::make_shared<test::FakeMprisService>();
    SystemNowPlaying *system; // owned by the media sources
    std::unique_ptr<MediaSources> sources;
    MediaKeys keys{MediaKeyTap::create()};
    std::unique_ptr<Playback> app;
    PlayerState held = PlayerState::playing(song(true));
    bool holdAnswers = false;
    std::vector<std::function<void(PlayerState)>> unanswered;
    int fetches = 0;
    int shown = 0;
};
} // namespace

TEST_F(PlaybackPush, WhatThePlayersPushIsFetchedAndShownAtOnce)
{
    struct Row { const char *name; std::function<void()> push; int fetches; };
    const Row rows[] = {
        {"a player's change signal", [this] { service->signalChange(); }, 1},
        {"a Now Playing line with a new track", [this] { system->consume(line("Tone", 10)); }, 1},
        {"the same line a second later, its time moved on", [this] { system->consume(line("Tone", 11)); }, 0},
        {"a seek in the Now Playing line", [this] { system->consume(line("Tone", 80)); }, 1},
        {"a hundred change signals at once", [this] { for (int i = 0; i < 100; ++i) service->signalChange(); }, 1},
    };
    for (const Row &row : rows) {
        clock.advance(1); // a quiet second between rows
        fetches = shown = 0;
        row.push();
        test::spinFor(60);
        EXPECT_EQ(fetches, row.fetches) << row.name;
        EXPECT_EQ(shown, row.fetches) << row.name;
        EXPECT_EQ(app->lastPoll(), row.fetches ? clock.now() : clock.now() - 1) << row.name;
    }
    EXPECT_EQ(app->state(), held);
    EXPECT_FALSE(app->pendingPollDelay()) << "a pushed fetch leaves the poll cycle alone";

    // A change within a frame of the last fetch waits for the next frame.
    fetches = 0;
    service->signalChange();
    test::spinFor(60);
    EXPECT_EQ(fetches, 0) << "the clock has not moved on a frame";
    clock.advance(0.02);
    EXPECT_TRUE(test::spinUntil([this] { return fetches == 1; }, 1000));
    test::spinFor(60);
    EXPECT_EQ(fetches, 1);
}

TEST_F(PlaybackPush, AChangePushedDuringAFetchIsFetchedAgainOnceItAnswers)
{
    holdAnswers = true;
    service->signalChange();
    ASSERT_TRUE(test::spinUntil([this] { return fetches == 1; }, 1000));
    service->signalChange(); // the player leaves while the first read is under way
    clock.advance(1);
    test::spinFor(60);
    EXPECT_EQ(fetches, 1) << "no second read while one is under way";
    unanswered.front()(held);
    EXPECT_TRUE(test::spinUntil([this] { return fetches == 2; }, 1000)) << "the leave is read once the first answers";
    unanswered.back()(PlayerState::nothingPlaying());
    test::spinFor(60);
    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(app->state(), PlayerState::nothingPlaying());
}

TEST_F(PlaybackPush, SwitchedOffChangesWaitForThePoll)
{
    app->setPushEnabled(false);
    service->signalChange();
    system->consume(line("Tone", 10));
    test::spinFor(60);
    EXPECT_EQ(fetches, 0);
    app->poll();
    EXPECT_EQ(fetches, 1);
}

TEST_F(PlaybackPush, ACommandInFlightHoldsChangesUntilItsConfirmingPoll)
{
    app->poll();
    ASSERT_TRUE(app->state().isTrack());
    clock.advance(1);
    app->playPause();
    ASSERT_FALSE(app->state().track().isPlaying) << "the guess";
    service->signalChange(); // the player's answer, or a read from before it
    test::spinFor(100);
    EXPECT_EQ(fetches, 1) << "held while the command is in flight";
    EXPECT_FALSE(app->state().track().isPlaying) << "the guess stands";

    held = PlayerState::playing(song(false));
    clock.advance(0.6); // the confirming poll comes 0.5 s after the command
    EXPECT_TRUE(test::spinUntil([this] { return fetches == 2; }, 2000));
    test::spinFor(100);
    EXPECT_EQ(fetches, 2) << "one read confirms the command and takes the held change in";
    EXPECT_EQ(app->state(), held);
}
