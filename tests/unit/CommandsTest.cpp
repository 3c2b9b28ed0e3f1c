// Playback commands and media keys through the controller, over readers that record what they
// are sent: the optimistic guesses, the poll delays, the open-source guard, and the key routing.
#include <QSettings>
#include <gtest/gtest.h>

#include "FakeReaders.h"
#include "controller/AppDelegate.h"
#include "core/Prefs.h"
#include "sources/MediaSources.h"
#include "support/LogCapture.h"
#include "support/Wait.h"

using namespace velmora;

namespace {
Track track(MediaSource source, bool playing, double position, double duration)
{
    Track t;
    t.source = source;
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
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velmora"), QStringLiteral("Velmora")).clear();
        qunsetenv("VELMORA_DRYKEYS");
        spotify->running = true;
        MediaSources::Readers readers;
        readers.spotify = spotify;
        readers.chrome = chrome;
        SystemNowPlaying::Options options;
        options.libraryPath = perl.library;
        options.perlPath = perl.perl;
        options.clock = &clock;
        readers.system = new SystemNowPlaying(options);
        delete app.sources;
        app.sources = new MediaSources(readers, clock, &app);
    }
    void TearDown() override { qunsetenv("VELMORA_DRYKEYS"); }
    void show(const Track &t)
    {
        app.state = PlayerState::playing(t);
        app.lastPoll = clock.now();
    }
    std::vector<SpotifyCommand> spotifyCommands() { return spotify->commands; }

    ManualClock clock;
    // Handed to the app's media sources, which own them.
    test::FakeSpotify *spotify = new test::FakeSpotify;
    test::FakeTabs *chrome = new test::FakeTabs(MediaSource::chrome);
    test::FakePerl perl;
    AppDelegate app{clock};
};
} // namespace

TEST_F(Commands, PlayPauseGuessesAtOnceAndPollsHalfASecondLater)
{
    struct Row { const char *name; bool playing; double position, duration, since; bool expectPlaying; double expectPosition; };
    const Row rows[] = {
        {"pause freezes where shown", true, 60, 200, 0.8, false, 60.8},
        {"pause near the end stops at the end", true, 199.5, 200, 3, false, 200},
        {"play keeps the shown position", false, 60, 200, 5, true, 60},
    };
    for (const Row &row : rows) {
        show(track(MediaSource::spotify, row.playing, row.position, row.duration));
        clock.advance(row.since);
        app.playPause();
        ASSERT_TRUE(app.state.isTrack()) << row.name;
        EXPECT_EQ(app.state.track().isPlaying, row.expectPlaying) << row.name;
        EXPECT_NEAR(app.state.track().position, row.expectPosition, 1e-9) << row.name;
        EXPECT_EQ(app.lastPoll, clock.now()) << row.name;
        ASSERT_TRUE(app.pendingPollDelay()) << row.name;
        EXPECT_NEAR(*app.pendingPollDelay(), 0.5, 0.01) << row.name;
    }
    EXPECT_EQ(spotifyCommands().size(), 3u);
}

TEST_F(Commands, NothingIsSentWithoutATrack)
{
    for (const PlayerState &s : {PlayerState::nothingPlaying(), PlayerState::notRunning(),
                                 PlayerState::notAllowed(MediaSource::spotify)}) {
        app.state = s;
        app.playPause();
        app.nextTrack();
        app.seek(10);
        EXPECT_EQ(app.state, s);
    }
    EXPECT_TRUE(spotifyCommands().empty());
    EXPECT_FALSE(app.pendingPollDelay());
}

TEST_F(Commands, SeekSendsTheTargetAndShowsItAtOnce)
{
    show(track(MediaSource::system, true, 5, 120));
    clock.advance(2);
    app.seek(42);
    EXPECT_DOUBLE_EQ(app.state.track().position, 42);
    EXPECT_EQ(app.lastPoll, clock.now());
    EXPECT_NEAR(*app.pendingPollDelay(), 0.6, 0.01);
    ASSERT_TRUE(test::spinUntil([&] { return !perl.recorded().isEmpty(); }));
    EXPECT_EQ(perl.recorded(), QStringList{"seek 42.0"});

    show(track(MediaSource::spotify, true, 5, 120));
    app.seek(61.9);
    ASSERT_EQ(spotifyCommands().size(), 1u);
    EXPECT_EQ(spotifyCommands()[0], SpotifyCommand::seek(61.9));
}

TEST_F(Commands, OpenSourceIgnoresClicksThatComeWithTheOpening)
{
    show(track(MediaSource::chrome, true, 5, 120));
    app.openedAt = clock.now();
    clock.advance(0.5);
    app.openSource();
    EXPECT_FALSE(app.pendingPollDelay());

    clock.advance(0.2);
    app.openSource();
    EXPECT_EQ(chrome->commands, 1);
    EXPECT_EQ(chrome->scripts.value(0), BrowserScripts::showTabScript(MediaSource::chrome, "42"));
    EXPECT_NEAR(*app.pendingPollDelay(), 2, 0.01);
}

TEST_F(Commands, MediaKeysGoToTheShownPlayerOrStayWithTheSystem)
{
    test::LogCapture log;
    show(track(MediaSource::chrome, true, 5, 120));
    EXPECT_TRUE(app.mediaKey(MediaKey::next));
    EXPECT_EQ(chrome->commands, 1);
    EXPECT_TRUE(log.lines().contains("Media key next sent to chrome:42 (macOS would have used unknown)"));

    show(track(MediaSource::system, true, 5, 120));
    EXPECT_FALSE(app.mediaKey(MediaKey::playPause)) << "the system already reaches its own player";

    Prefs::setBool(QStringLiteral("mediaKeys"), false);
    show(track(MediaSource::spotify, true, 5, 120));
    EXPECT_FALSE(app.mediaKey(MediaKey::playPause));
    EXPECT_TRUE(spotifyCommands().empty());
}

TEST_F(Commands, DryRunSendsNothingButTakesTheKey)
{
    test::LogCapture log;
    qputenv("VELMORA_DRYKEYS", "1");
    show(track(MediaSource::spotify, true, 5, 120));
    EXPECT_TRUE(app.mediaKey(MediaKey::playPause));
    EXPECT_TRUE(spotifyCommands().empty());
    EXPECT_TRUE(app.state.track().isPlaying) << "no optimistic change either";
    EXPECT_TRUE(log.lines().contains("KEYTEST would send playPause to spotify (macOS would use unknown)"));
}
