// MediaSources over fake readers: when browsers are scanned, that a switched-off browser vanishes
// in the same poll, that the answer comes synchronously when Spotify is not running, and where
// each command goes; Spotify read as an MPRIS player with its own rules; no tab readers on Linux.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/OutsideText.h"
#include "sources/MediaSources.h"
#include "sources/linux/MprisSpotify.h"
#include "support/FakeReaders.h"
#include "support/Wait.h"

using namespace velmora;
using velmora::test::FakeMprisService;
using velmora::test::FakeSpotify;
using velmora::test::FakeTabs;

namespace {
QString tabRecord(const QString &id, const QString &title)
{
    const QString json = QStringLiteral("{\"t\":\"%1\",\"a\":\"\",\"al\":\"\",\"art\":\"\",\"yt\":\"\",\"d\":100,\"p\":1,\"playing\":true}").arg(title);
    return id + QChar(31) + QStringLiteral("https://www.example.org/") + QChar(31) + json + QChar(30);
}

class MediaSourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MediaSources::Readers readers;
        readers.spotify = spotify = new FakeSpotify;
        readers.chrome = chrome = new FakeTabs(MediaSource::chrome);
        readers.safari = safari = new FakeTabs(MediaSource::safari);
        SystemNowPlaying::Options options;
        options.libraryPath = QString(); // no Quillfeed: nothing is started
        options.clock = &clock;
        readers.system = new SystemNowPlaying(options);
        sources = std::make_unique<MediaSources>(readers, clock);
        sources->setSwitches(switches);
    }
    void TearDown() override
    {
        test::spinFor(20);
    }
    void switchOn(bool MediaSources::Switches::*which, bool on)
    {
        switches.*which = on;
        sources->setSwitches(switches);
    }
    MediaSources::Switches switches{false, false, false}; // no system reading here
    // One poll, waiting for its answer and for the browser scans it started.
    PlayerState poll()
    {
        std::optional<PlayerState> answer;
        sources->fetch([&](PlayerState s) { answer = s; });
        EXPECT_TRUE(test::spinUntil([&] { return answer.has_value(); }));
        test::spinFor(20);
        return answer.value_or(PlayerState::notRunning());
    }

    ManualClock clock;
    FakeSpotify *spotify;      // the readers are owned by the media sources
    FakeTabs *chrome, *safari;
    std::unique_ptr<MediaSources> sources;
};
} // namespace

TEST_F(MediaSourcesTest, AnswersBeforeReturningWhenSpotifyIsNotRunning)
{
    bool answered = false;
    sources->fetch([&](PlayerState s) {
        answered = true;
        EXPECT_EQ(s, PlayerState::notRunning());
    });
    EXPECT_TRUE(answered);
}

TEST_F(MediaSourcesTest, BrowsersAreScannedAtMostEveryTwoAndAHalfSeconds)
{
    switchOn(&MediaSources::Switches::youtubeChrome, true);
    chrome->answer = tabRecord(QStringLiteral("11"), QStringLiteral("Clip"));

    EXPECT_EQ(poll(), PlayerState::nothingPlaying()) << "the first scan lands after the first merge";
    clock.advance(1);
    const PlayerState second = poll();
    EXPECT_EQ(chrome->scans, 1) << "a poll a second later starts no new scan";
    ASSERT_TRUE(second.isTrack());
    EXPECT_EQ(second.track().playerID(), "chrome:11");
    EXPECT_EQ(safari->scans, 0) << "Safari reading is off";

    clock.advance(1.5);
    poll();
    EXPECT_EQ(chrome->scans, 2);
}

TEST_F(MediaSourcesTest, SwitchingABrowserOffDropsItsTracksInTheSamePoll)
{
    switchOn(&MediaSources::Switches::youtubeSafari, true);
    safari->answer = tabRecord(QStringLiteral("https://x.test/v"), QStringLiteral("Talk"));
    poll();
    clock.advance(3);
    ASSERT_TRUE(poll().isTrack());
    ASSERT_EQ(sources->allTracks().size(), 1);

    switchOn(&MediaSources::Switches::youtubeSafari, false);
    EXPECT_EQ(poll(), PlayerState::notRunning());
    EXPECT_TRUE(sources->allTracks().isEmpty());
}

TEST_F(MediaSourcesTest, SpotifyIsReadOffTheMainThreadAndMerged)
{
    spotify->running = true;
    Track song;
    song.source = MediaSource::spotify;
    song.id = QStringLiteral("spotify:track:1");
    song.name = QStringLiteral("Song");
    song.isPlaying = true;
    spotify->state = PlayerState::playing(song);
    const PlayerState state = poll();
    ASSERT_TRUE(state.isTrack());
    EXPECT_EQ(state.track().name, "Song");
    EXPECT_EQ(sources->lastPlayer(), "spotify");
}

TEST_F(MediaSourcesTest, CommandsGoToTheOwnerOfTheTrack)
{
    spotify->running = true;
    Track song;
    song.source = MediaSource::spotify;
    sources->playPause(song);
    sources->next(song);
    sources->previous(song);
    ASSERT_EQ(spotify->commands.size(), 3u);
    EXPECT_EQ(spotify->commands[0], SpotifyCommand::playPause());
    EXPECT_EQ(spotify->commands[1], SpotifyCommand::next());
    EXPECT_EQ(spotify->commands[2], SpotifyCommand::previous());

    Track tab;
    tab.source = MediaSource::chrome;
    tab.id = QStringLiteral("42");
    sources->playPause(tab);
    sources->next(tab);
    EXPECT_EQ(chrome->commands, 2);
    EXPECT_EQ(safari->commands, 0);
    ASSERT_EQ(chrome->scripts.size(), 2);
    EXPECT_EQ(chrome->scripts[0], BrowserScripts::controlScript(MediaSource::chrome, "42", BrowserScripts::playPauseJS()));
    EXPECT_EQ(chrome->scripts[1], BrowserScripts::controlScript(MediaSource::chrome, "42", BrowserScripts::nextJS()));
}

namespace {
// The system's Now Playing through a perl that records its commands, beside MPRIS players.
class MediaSourcesSystemTest : public ::testing::Test {
protected:
    MediaSourcesSystemTest()
    {
        SystemNowPlaying::Options options;
        options.libraryPath = perl.library;
        options.perlPath = perl.perl;
        options.clock = &clock;
        system = new SystemNowPlaying(options);
    }
    std::unique_ptr<MediaSources> sourcesWith(std::shared_ptr<FakeMprisService> players)
    {
        MediaSources::Readers readers;
        readers.spotify = new FakeSpotify;
        readers.system = system;
        readers.players = new MprisPlayers(std::move(players), clock);
        return std::make_unique<MediaSources>(readers, clock);
    }

    test::FakePerl perl;
    ManualClock clock;
    SystemNowPlaying *system; // owned by the media sources
};
} // namespace

TEST_F(MediaSourcesSystemTest, SystemTrackIsMergedAndTakesItsCommands)
{
    auto owner = sourcesWith(std::make_shared<FakeMprisService>()); // no players of their own
    MediaSources &sources = *owner;

    system->consume("{\"title\":\"Tone\",\"artist\":\"Gen\",\"bundle\":\"mpv\",\"playing\":1,\"duration\":120,\"elapsed\":3}\n");
    ASSERT_TRUE(test::spinUntil([&] { return system->latest().has_value(); }));

    std::optional<PlayerState> answer;
    sources.fetch([&](PlayerState s) { answer = s; });
    ASSERT_TRUE(answer && answer->isTrack());
    const Track tone = answer->track();
    EXPECT_EQ(tone.playerID(), "system:mpv");

    sources.playPause(tone);
    sources.next(tone);
    sources.previous(tone);
    ASSERT_TRUE(test::spinUntil([&] { return perl.recorded().size() == 3; }));
    EXPECT_EQ(perl.recorded(), (QStringList{"next", "previous", "toggle"}));
    sources.system().stop();
}

namespace {
MprisReading reading(const QString &bus, const QString &app, const QString &title, bool playing)
{
    MprisReading r;
    r.busName = bus;
    r.appID = app;
    r.title = title;
    r.playing = playing;
    r.duration = 100;
    r.position = 10;
    r.canRaise = true;
    return r;
}
} // namespace

// Every MPRIS player is a system track of its own; the Now Playing line's copy of one of them is
// not listed twice; each takes its own commands, and a track only the line knows goes to perl.
TEST_F(MediaSourcesSystemTest, EveryPlayerIsListedOnceAndTakesItsOwnCommands)
{
    auto service = std::make_shared<FakeMprisService>();
    service->players = {reading("org.mpris.MediaPlayer2.mpv", "mpv", "Tone", false),
                        reading("org.mpris.MediaPlayer2.chromium.instance9", "org.chromium.Chromium", "Page", true),
                        reading("org.mpris.MediaPlayer2.mpv.instance5", "mpv", "Other tone", true)};
    auto owner = sourcesWith(service);
    MediaSources &sources = *owner;

    system->consume("{\"title\":\"Page\",\"bundle\":\"org.chromium.Chromium\",\"playing\":1}\n");
    ASSERT_TRUE(test::spinUntil([&] { return system->latest().has_value(); }));
    std::optional<PlayerState> answer;
    sources.fetch([&](PlayerState s) { answer = s; });
    ASSERT_TRUE(answer && answer->isTrack());
    QStringList listed;
    for (const Track &t : sources.allTracks())
        listed << t.playerID() + QLatin1Char(' ') + t.name;
    EXPECT_EQ(listed, (QStringList{"system:mpv Other tone", "system:org.chromium.Chromium Page"}))
        << "one per application, the playing mpv instance in the first one's place; the line's copy dropped";
    EXPECT_EQ(answer->track().playerID(), "system:mpv") << "the first playing track";

    const Track page = sources.allTracks()[1];
    sources.playPause(page);
    sources.next(page);
    sources.previous(page);
    sources.seekSystem(page, 42);
    sources.openSystem(page);
    EXPECT_EQ(service->sent, (QStringList{"org.mpris.MediaPlayer2.chromium.instance9 PlayPause",
                                          "org.mpris.MediaPlayer2.chromium.instance9 Next",
                                          "org.mpris.MediaPlayer2.chromium.instance9 Previous",
                                          "org.mpris.MediaPlayer2.chromium.instance9 SetPosition 42",
                                          "org.mpris.MediaPlayer2.chromium.instance9 Raise"}));

    // A track the line reports for a player not listed on its own goes through perl.
    Track lineOnly = page;
    lineOnly.appID = QStringLiteral("vlc");
    sources.playPause(lineOnly);
    sources.seekSystem(lineOnly, 7);
    ASSERT_TRUE(test::spinUntil([&] { return perl.recorded().size() == 2; }));
    EXPECT_EQ(perl.recorded(), (QStringList{"seek 7.0", "toggle"}));

    // Switched off: no player is read or listed.
    sources.setSwitches({false, false, false});
    const int reads = service->reads;
    answer.reset();
    sources.fetch([&](PlayerState s) { answer = s; });
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(sources.allTracks().isEmpty());
    EXPECT_EQ(service->reads, reads);
    sources.system().stop();
}

// Players' readings become tracks: the position carried while playing and capped at the
// duration, texts capped, only loadable artwork addresses, untitled players left out.
TEST(MprisTracksTest, ReadingsBecomeTracks)
{
    MprisReading r = reading("org.mpris.MediaPlayer2.vlc", "vlc", "Song", true);
    r.artist = QStringLiteral("Ann, Bob");
    r.artUrl = QStringLiteral("file:///tmp/cover.png");
    r.url = QStringLiteral("https://radio.example/live");
    Track t = mprisTrack(r, 2.5);
    EXPECT_EQ(t.url, "https://radio.example/live");
    r.url = QStringLiteral("file:///home/ann/song.flac");
    EXPECT_TRUE(mprisTrack(r, 0).url.isEmpty()) << "only a page address";
    EXPECT_EQ(t.playerID(), "system:vlc");
    EXPECT_EQ(t.id, "vlc|Song|Ann, Bob");
    EXPECT_DOUBLE_EQ(t.position, 12.5);
    EXPECT_EQ(t.artworkURLs, QList<QUrl>{QUrl(QStringLiteral("file:///tmp/cover.png"))});
    EXPECT_DOUBLE_EQ(mprisTrack(r, 500).position, 100) << "never past the duration";
    r.playing = false;
    EXPECT_DOUBLE_EQ(mprisTrack(r, 2.5).position, 10) << "paused: where it was read";

    r.artUrl = QStringLiteral("attachment://12/cover.jpg"); // VLC, before its file exists
    EXPECT_TRUE(mprisTrack(r, 0).artworkURLs.isEmpty());
    r.title = QString(5000, QLatin1Char('x'));
    EXPECT_EQ(mprisTrack(r, 0).name.size(), kOutsideTextLimit);

    const QList<MprisReading> chosen = onePerApplication(
        {reading("a", "app", "", true), reading("b", "app", "Titled", false), reading("c", "", "No app", true)});
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0].busName, "b");
}

// Several players of one application (two browser windows, two mpv): the first that plays is
// shown, else the first; the chosen one keeps the first one's place in the list.
TEST(MprisTracksTest, OnePlayerPerApplicationTheFirstThatPlays)
{
    struct Row {
        const char *name;
        QList<MprisReading> readings;
        QStringList shown; // bus names, in order
    };
    const Row rows[] = {
        {"two playing: the first",
         {reading("mpv.instance1", "mpv", "One", true), reading("mpv.instance2", "mpv", "Two", true)},
         {"mpv.instance1"}},
        {"paused, then playing: the playing one",
         {reading("mpv.instance1", "mpv", "One", false), reading("mpv.instance2", "mpv", "Two", true)},
         {"mpv.instance2"}},
        {"paused, playing, playing: the first playing",
         {reading("mpv.instance1", "mpv", "One", false), reading("mpv.instance2", "mpv", "Two", true),
          reading("mpv.instance3", "mpv", "Three", true)},
         {"mpv.instance2"}},
        {"none playing: the first",
         {reading("mpv.instance1", "mpv", "One", false), reading("mpv.instance2", "mpv", "Two", false)},
         {"mpv.instance1"}},
        {"the chosen one keeps the first one's place",
         {reading("mpv.instance1", "mpv", "One", false), reading("vlc", "vlc", "Other", true),
          reading("mpv.instance2", "mpv", "Two", true)},
         {"mpv.instance2", "vlc"}},
    };
    for (const Row &row : rows) {
        QStringList shown;
        for (const MprisReading &r : onePerApplication(row.readings))
            shown << r.busName;
        EXPECT_EQ(shown, row.shown) << row.name;
    }
}

// Spotify is read as an MPRIS player with its own rules: a Spotify track (its id from the
// player's track id) ahead of the system's players, never listed among them, read whether or
// not the system's players are; its commands go to its player, seeks in whole seconds.
TEST_F(MediaSourcesSystemTest, SpotifyIsReadAsAnMprisPlayerOfItsOwn)
{
    auto service = std::make_shared<FakeMprisService>();
    MprisReading song = reading("org.mpris.MediaPlayer2.spotify", "com.spotify.client", "Song", false);
    song.trackID = QStringLiteral("/com/spotify/track/4uLU6hMC");
    service->players = {reading("org.mpris.MediaPlayer2.mpv", "mpv", "Tone", true), song};
    MediaSources::Readers readers;
    readers.spotify = new MprisSpotify(service);
    readers.system = system;
    readers.players = new MprisPlayers(service, clock);
    MediaSources sources(readers, clock);

    sources.setSwitches({false, false, true});
    std::optional<PlayerState> answer;
    sources.fetch([&](PlayerState s) { answer = s; });
    ASSERT_TRUE(answer && answer->isTrack());
    QStringList listed;
    for (const Track &t : sources.allTracks())
        listed << t.playerID() + QLatin1Char(' ') + t.id;
    EXPECT_EQ(listed, (QStringList{"spotify spotify:track:4uLU6hMC", "system:mpv mpv|Tone|"}));

    const Track spotifyTrack = sources.allTracks()[0];
    sources.playPause(spotifyTrack);
    sources.next(spotifyTrack);
    sources.previous(spotifyTrack);
    sources.seek(spotifyTrack, 61.9);
    sources.open(spotifyTrack);
    EXPECT_EQ(service->sent, (QStringList{"org.mpris.MediaPlayer2.spotify PlayPause", "org.mpris.MediaPlayer2.spotify Next",
                                          "org.mpris.MediaPlayer2.spotify Previous",
                                          "org.mpris.MediaPlayer2.spotify SetPosition 61",
                                          "org.mpris.MediaPlayer2.spotify Raise"}));

    // The system's players switched off: Spotify is still read, the others are not listed.
    sources.setSwitches({false, false, false});
    answer.reset();
    sources.fetch([&](PlayerState s) { answer = s; });
    ASSERT_TRUE(answer && answer->isTrack());
    EXPECT_EQ(answer->track().playerID(), "spotify");
    EXPECT_EQ(sources.allTracks().size(), 1);

    // Spotify quits: not running, and its commands are dropped.
    service->players = {};
    answer.reset();
    sources.fetch([&](PlayerState s) { answer = s; });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, PlayerState::notRunning());
    const qsizetype sent = service->sent.size();
    sources.playPause(spotifyTrack);
    sources.seek(spotifyTrack, 3);
    EXPECT_EQ(service->sent.size(), sent);
    sources.system().stop();
}

// Browser tabs cannot be read on Linux: there is no tab reader, so the browser switches read
// nothing, a scan answers at once with nothing, and commands for a tab go nowhere.
TEST_F(MediaSourcesSystemTest, NoBrowserTabsHere)
{
    auto service = std::make_shared<FakeMprisService>();
    auto owner = sourcesWith(service);
    MediaSources &sources = *owner;
    sources.setSwitches({true, true, false});

    std::optional<PlayerState> answer;
    sources.fetch([&](PlayerState s) { answer = s; });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, PlayerState::notRunning()) << "no browser is watched";
    for (MediaSource kind : {MediaSource::chrome, MediaSource::safari}) {
        std::optional<BrowserResult> scanned;
        sources.scanTabs(kind, [&](BrowserResult r) { scanned = r; });
        ASSERT_TRUE(scanned.has_value()) << "answered at once";
        EXPECT_EQ(*scanned, BrowserResult{});

        Track tab;
        tab.source = kind;
        tab.id = QStringLiteral("1");
        sources.playPause(tab);
        sources.seek(tab, 10);
        sources.open(tab);
    }
    EXPECT_TRUE(service->sent.isEmpty());
    EXPECT_TRUE(perl.recorded().isEmpty());
}
