// MediaSources over real bridges with fake transports: when browsers are scanned, that a
// switched-off browser vanishes in the same poll, that the answer comes synchronously when
// Spotify is not running, and where each command goes.
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

#include "core/Prefs.h"
#include "sources/MediaSources.h"
#include "FakeReaders.h"
#include "support/Wait.h"

using namespace velmora;
using velmora::test::FakeBrowser;
using velmora::test::FakeSpotify;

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
        clearPrefs();
        Prefs::setBool(QStringLiteral("systemNowPlaying"), false);
        spotify = std::make_shared<FakeSpotify>();
        MediaSources::Readers readers;
        readers.spotify = new SpotifyBridge(spotify);
        readers.chrome = new BrowserBridge(MediaSource::chrome, chrome.environment());
        readers.safari = new BrowserBridge(MediaSource::safari, safari.environment());
        SystemNowPlaying::Options options;
        options.libraryPath = QString(); // no Quillfeed: nothing is started
        options.clock = &clock;
        readers.system = new SystemNowPlaying(options);
        sources = std::make_unique<MediaSources>(readers, clock);
    }
    void TearDown() override
    {
        OSA::browserQueue().waitUntilIdle();
        OSA::queue().waitUntilIdle();
        test::spinFor(20);
        clearPrefs();
    }
    static void clearPrefs()
    {
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velmora"), QStringLiteral("Velmora")).clear();
    }
    // One poll, waiting for its answer and for the browser scans it started.
    PlayerState poll()
    {
        std::optional<PlayerState> answer;
        sources->fetch([&](PlayerState s) { answer = s; });
        EXPECT_TRUE(test::spinUntil([&] { return answer.has_value(); }));
        OSA::browserQueue().waitUntilIdle();
        test::spinFor(20);
        return answer.value_or(PlayerState::notRunning());
    }

    ManualClock clock;
    std::shared_ptr<FakeSpotify> spotify;
    FakeBrowser chrome, safari;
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
    Prefs::setBool(QStringLiteral("youtubeChrome"), true);
    chrome.answer = tabRecord(QStringLiteral("11"), QStringLiteral("Clip"));

    EXPECT_EQ(poll(), PlayerState::nothingPlaying()) << "the first scan lands after the first merge";
    clock.advance(1);
    const PlayerState second = poll();
    EXPECT_EQ(chrome.scans.load(), 1) << "a poll a second later starts no new scan";
    ASSERT_TRUE(second.isTrack());
    EXPECT_EQ(second.track().playerID(), "chrome:11");
    EXPECT_EQ(safari.scans.load(), 0) << "Safari reading is off";

    clock.advance(1.5);
    poll();
    EXPECT_EQ(chrome.scans.load(), 2);
}

TEST_F(MediaSourcesTest, SwitchingABrowserOffDropsItsTracksInTheSamePoll)
{
    Prefs::setBool(QStringLiteral("youtubeSafari"), true);
    safari.answer = tabRecord(QStringLiteral("https://x.test/v"), QStringLiteral("Talk"));
    poll();
    clock.advance(3);
    ASSERT_TRUE(poll().isTrack());
    ASSERT_EQ(sources->allTracks().size(), 1);

    Prefs::setBool(QStringLiteral("youtubeSafari"), false);
    EXPECT_EQ(poll(), PlayerState::notRunning());
    EXPECT_TRUE(sources->allTracks().isEmpty());
}

TEST_F(MediaSourcesTest, SpotifyIsReadOffTheMainThreadAndMerged)
{
    spotify->running = true;
    spotify->reply = QStringList{"spotify:track:1", "Song", "Singer", "Album", "215000", "", "playing", "61500"}.join(QChar(31));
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
    OSA::queue().waitUntilIdle();
    ASSERT_EQ(spotify->commandCount(), 3u);
    EXPECT_EQ(spotify->commands[0], SpotifyCommand::playPause());
    EXPECT_EQ(spotify->commands[1], SpotifyCommand::next());
    EXPECT_EQ(spotify->commands[2], SpotifyCommand::previous());

    Track tab;
    tab.source = MediaSource::chrome;
    tab.id = QStringLiteral("42");
    sources->playPause(tab);
    sources->next(tab);
    OSA::browserQueue().waitUntilIdle();
    EXPECT_EQ(chrome.commands.load(), 2);
    EXPECT_EQ(safari.commands.load(), 0);
    std::lock_guard lock(chrome.mutex);
    ASSERT_EQ(chrome.scripts.size(), 2);
    EXPECT_EQ(chrome.scripts[0], BrowserScripts::controlScript(MediaSource::chrome, "42", BrowserScripts::playPauseJS()));
    EXPECT_EQ(chrome.scripts[1], BrowserScripts::controlScript(MediaSource::chrome, "42", BrowserScripts::nextJS()));
}

TEST(MediaSourcesSystemTest, SystemTrackIsMergedAndTakesItsCommands)
{
    test::FakePerl perl;
    ManualClock clock;
    SystemNowPlaying::Options options;
    options.libraryPath = perl.library;
    options.perlPath = perl.perl;
    options.clock = &clock;
    auto *system = new SystemNowPlaying(options);
    MediaSources::Readers readers;
    readers.spotify = new SpotifyBridge(std::make_shared<FakeSpotify>());
    readers.system = system;
    MediaSources sources(readers, clock);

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
