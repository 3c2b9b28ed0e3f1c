// Playback commands and media keys through the playback owner, over readers that record what they
// are sent: the optimistic guesses, the poll delays, the open-source guard, and the key routing.
#include <gtest/gtest.h>

#include "support/FakeReaders.h"
#include "controller/Playback.h"
#include "core/Settings.h"
#include "platform/MediaKeyTap.h"
#include "sources/MediaKeys.h"
#include "sources/MediaSources.h"
#include "support/LogCapture.h"
#include "support/ScratchSettings.h"
#include "support/Wait.h"

using namespace velmora;

namespace {
// Drives a Playback over fake readers and a clock that moves only by hand, then checks the shown
// state, the delay to the next poll and the commands the fakes recorded. A test puts a state on
// show with show(), advances the clock, issues a command and looks at the result at once. Only the
// seek sent through the fake Perl is waited for in real time. Commands add up within a test, so
// counts cover all its steps so far.
Track track(MediaSource source, bool playing, double position, double duration)
{
    Track t;
    t.source = source;
    // Later expectations spell this id out: the log line with chrome:42 and the tab script for
    // "42".
    t.id = source == MediaSource::system ? QStringLiteral("mpv|Tone|") : QStringLiteral("42");
    t.appID = source == MediaSource::system ? QStringLiteral("mpv") : QString();
    t.name = QStringLiteral("Song");
    t.isPlaying = playing;
    t.position = position;
    t.duration = duration;
    return t;
}

class Commands : public ::testing::Test {
protected:
    void SetUp() override
    {
        spotify->running = true;
        MediaSources::Readers readers;
        readers.spotify = spotify;
        readers.chrome = chrome;
        SystemNowPlaying::Options options;
        // Pointing the system reader at the fake's library and Perl is what makes its commands
        // appear in perl.recorded().
        options.libraryPath = perl.library;
        options.perlPath = perl.perl;
        options.clock = &clock;
        readers.system = new SystemNowPlaying(options);
        sources = std::make_unique<MediaSources>(readers, clock);
        app = std::make_unique<Playback>(scratch.settings, *sources, keys, clock);
        // Answers before it returns and reads `held` at that moment, so no event loop is needed
        // between a poll and its result.
        app->setFetch([this](std::function<void(PlayerState)> done) { done(held); });
    }
    // Shows `s` as a poll's answer would; the poll re-arms itself 2.5 s later.
    void show(const PlayerState &s)
    {
        // Must be set before the poll, which reads it straight away.
        held = s;
        app->poll();
    }
    void show(const Track &t) { show(PlayerState::playing(t)); }
    std::vector<SpotifyCommand> spotifyCommands() { return spotify->commands; }

    ManualClock clock;
    test::ScratchSettings scratch;
    // Handed to the app's media sources, which own them.
    test::FakeSpotify *spotify = new test::FakeSpotify;
    test::FakeTabs *chrome = new test::FakeTabs(MediaSource::chrome);
    test::FakePerl perl;
    std::unique_ptr<MediaSources> sources;
    MediaKeys keys{MediaKeyTap::create()};
    PlayerState held = PlayerState::notRunning();
    // Declared last and so destroyed first, before the keys, sources, settings and clock it was
    // built on.
    std::unique_ptr<Playback> app;
};
} // namespace

TEST_F(Commands, PlayPauseGuessesAtOnceAndPollsHalfASecondLater)
{
    struct Row { const char *name; bool playing; double position, duration, since; bool expectPlaying; double expectPosition; };
    // Pausing adds the time since the poll: 60 + 0.8 = 60.8. Near the end, 199.5 + 3 = 202.5 is
    // held to the duration, 200. A paused track gains nothing in its 5 seconds and resumes from
    // 60.
    const Row rows[] = {
        {"pause freezes where shown", true, 60, 200, 0.8, false, 60.8},
        {"pause near the end stops at the end", true, 199.5, 200, 3, false, 200},
        {"play keeps the shown position", false, 60, 200, 5, true, 60},
    };
    for (const Row &row : rows) {
        show(track(MediaSource::spotify, row.playing, row.position, row.duration));
        clock.advance(row.since);
        app->playPause();
        ASSERT_TRUE(app->state().isTrack()) << row.name;
        EXPECT_EQ(app->state().track().isPlaying, row.expectPlaying) << row.name;
        EXPECT_NEAR(app->state().track().position, row.expectPosition, 1e-9) << row.name;
        // The guess is stamped with the time of the command, although no poll ran then.
        EXPECT_EQ(app->lastPoll(), clock.now()) << row.name;
        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(app->pendingPollDelay()) << row.name;
        EXPECT_NEAR(*app->pendingPollDelay(), 0.5, 0.01) << row.name;
    }
    // One command per row, since the rows share one fixture.
    EXPECT_EQ(spotifyCommands().size(), 3u);
}

TEST_F(Commands, NothingIsSentWithoutATrack)
{
    for (const PlayerState &s : {PlayerState::nothingPlaying(), PlayerState::notRunning(),
                                 PlayerState::notAllowed(MediaSource::spotify)}) {
        show(s);
        app->playPause();
        app->nextTrack();
        app->seek(10);
        EXPECT_EQ(app->state(), s);
        // The delay left by show() itself; an accepted play-pause would have made it 0.5, an
        // accepted seek 0.6.
        EXPECT_NEAR(*app->pendingPollDelay(), 2.5, 0.01) << "no poll moved closer";
    }
    EXPECT_TRUE(spotifyCommands().empty());
}

TEST_F(Commands, SeekSendsTheTargetAndShowsItAtOnce)
{
    show(track(MediaSource::system, true, 5, 120));
    clock.advance(2);
    app->seek(42);
    EXPECT_DOUBLE_EQ(app->state().track().position, 42);
    // With the stamp still two seconds back, the playing track would be shown at 44 instead of 42.
    EXPECT_EQ(app->lastPoll(), clock.now());
    EXPECT_NEAR(*app->pendingPollDelay(), 0.6, 0.01);
    // The command may reach the fake after seek() has returned, so the test waits for it.
    ASSERT_TRUE(test::spinUntil([&] { return !perl.recorded().isEmpty(); }));
    EXPECT_EQ(perl.recorded(), QStringList{"seek 42.0"});

    show(track(MediaSource::spotify, true, 5, 120));
    app->seek(61.9);
    ASSERT_EQ(spotifyCommands().size(), 1u);
    EXPECT_EQ(spotifyCommands()[0], SpotifyCommand::seek(61.9));
}

TEST_F(Commands, OpenSourceIgnoresClicksThatComeWithTheOpening)
{
    show(track(MediaSource::chrome, true, 5, 120));
    app->setPanelOpen(true);
    clock.advance(0.5);
    app->openSource();
    // Advancing the manual clock by 0.5 does not use up the delay, so an untouched poll still
    // reads 2.5.
    EXPECT_NEAR(*app->pendingPollDelay(), 2.5, 0.01) << "no poll moved closer";

    // Now 0.5 + 0.2 = 0.7 seconds after the opening, and the same call goes through.
    clock.advance(0.2);
    app->openSource();
    EXPECT_EQ(chrome->commands, 1);
    EXPECT_EQ(chrome->scripts.value(0), BrowserScripts::showTabScript(MediaSource::chrome, "42"));
    EXPECT_NEAR(*app->pendingPollDelay(), 2, 0.01);
}

TEST_F(Commands, MediaKeysGoToTheShownPlayerOrStayWithTheSystem)
{
    test::LogCapture log;
    show(track(MediaSource::chrome, true, 5, 120));
    // True means the key was taken here; false leaves it to the system.
    EXPECT_TRUE(app->mediaKey(MediaKey::next));
    EXPECT_EQ(chrome->commands, 1);
    EXPECT_TRUE(log.lines().contains("Media key next sent to chrome:42 (macOS would have used unknown)"));

    show(track(MediaSource::system, true, 5, 120));
    EXPECT_FALSE(app->mediaKey(MediaKey::playPause)) << "the system already reaches its own player";

    // With the setting off, even a Spotify track that could take the key leaves it alone.
    scratch.settings.set(Settings::mediaKeys, false);
    show(track(MediaSource::spotify, true, 5, 120));
    EXPECT_FALSE(app->mediaKey(MediaKey::playPause));
    EXPECT_TRUE(spotifyCommands().empty());
}

TEST_F(Commands, DryRunSendsNothingButTakesTheKey)
{
    test::LogCapture log;
    Switches dry;
    dry.dryKeys = true;
    // The new Playback is built before the old one is destroyed, over the same sources and keys.
    // It has no fetch stub yet, so setFetch must come before show().
    app = std::make_unique<Playback>(scratch.settings, *sources, keys, clock, dry);
    app->setFetch([this](std::function<void(PlayerState)> done) { done(held); });
    show(track(MediaSource::spotify, true, 5, 120));
    EXPECT_TRUE(app->mediaKey(MediaKey::playPause));
    EXPECT_TRUE(spotifyCommands().empty());
    EXPECT_TRUE(app->state().track().isPlaying) << "no optimistic change either";
    EXPECT_TRUE(log.lines().contains("KEYTEST would send playPause to spotify (macOS would use unknown)"));
}
