// Merging and choosing: candidate order, the ten-track cut, the system copy of a listed player,
// the preferred and last player rules, and which problem is reported when nothing is listed.
#include <gtest/gtest.h>

#include "core/TrackMerge.h"

using namespace velmora;

namespace {
// Feeds hand-built tracks, browser results and problem states to mergeTracks and checks both the
// state it returns and what it leaves in PlayerMemory. The builders fix the ids, so a test can
// name a player by its key, such as "chrome:7" for tab 7 of Chrome. Where one memory goes through
// several merges it carries the pick and the last player along, so the order of the steps matters.
// Tests with a table of rows start each row from a fresh memory.
Track spotifyTrack(bool playing)
{
    Track t;
    t.source = MediaSource::spotify;
    t.id = QStringLiteral("spotify:track:abc");
    t.name = QStringLiteral("Song");
    t.isPlaying = playing;
    return t;
}
Track tab(MediaSource browser, int id, bool playing)
{
    Track t;
    t.source = browser;
    t.id = QString::number(id);
    t.name = QStringLiteral("Tab %1").arg(id);
    t.isPlaying = playing;
    return t;
}
Track systemTrack(const QString &app, bool playing)
{
    Track t;
    t.source = MediaSource::system;
    t.appID = app;
    t.name = QStringLiteral("Item");
    t.id = app + QStringLiteral("|Item|");
    t.isPlaying = playing;
    return t;
}
// With no tracks and no problem this is a browser that was read and had nothing to list, a
// different input from an empty optional, where the browser gave no result at all.
BrowserResult scan(QList<Track> tracks, std::optional<PlayerState> problem = std::nullopt)
{
    return BrowserResult{std::move(tracks), std::move(problem)};
}
// Checks isTrack() first, so a merge that chose nothing yields "-" and fails the comparison with a
// readable value instead of asking a trackless state for its track.
QString chosenPlayer(const PlayerState &s) { return s.isTrack() ? s.track().playerID() : QStringLiteral("-"); }
} // namespace

TEST(TrackMergeTest, PreferredPlayerWinsUntilAnotherPlayerStartsPlaying)
{
    PlayerMemory memory;
    MergeInput input;
    input.spotify = PlayerState::playing(spotifyTrack(true));
    input.chrome = scan({tab(MediaSource::chrome, 7, true)});

    EXPECT_EQ(chosenPlayer(mergeTracks(memory, input)), "spotify") << "last player still playing";

    // Spotify was already playing in the merge before, so its playing now is no new start and does
    // not cancel the pick, although the picked tab is paused.
    memory.preferredPlayer = QStringLiteral("chrome:7");
    input.chrome = scan({tab(MediaSource::chrome, 7, false)});
    EXPECT_EQ(chosenPlayer(mergeTracks(memory, input)), "chrome:7") << "picked player, even paused";
    EXPECT_EQ(memory.lastPlayer, "chrome:7");

    // This paused merge has to come between the two playing ones: the rule looks for a player that
    // goes from paused to playing, and without it Spotify would just seem to play on.
    input.spotify = PlayerState::playing(spotifyTrack(false));
    EXPECT_EQ(chosenPlayer(mergeTracks(memory, input)), "chrome:7");

    // Spotify resumes: the preference is dropped in the same merge; the tab (now last) is paused,
    // so the first playing track wins.
    input.spotify = PlayerState::playing(spotifyTrack(true));
    EXPECT_EQ(chosenPlayer(mergeTracks(memory, input)), "spotify");
    EXPECT_FALSE(memory.preferredPlayer.has_value());
}

TEST(TrackMergeTest, APickedPausedPlayerStaysWhileAnotherKeepsPlaying)
{
    PlayerMemory memory;
    MergeInput input;
    input.systemTrack = systemTrack(QStringLiteral("vlc"), true);
    input.chrome = scan({tab(MediaSource::chrome, 3, true)});
    // This first merge sees both players playing. The tab is therefore no newcomer in the polls
    // below, and its steady playing must not take over from the pick.
    EXPECT_EQ(chosenPlayer(mergeTracks(memory, input)), "chrome:3");
    memory.preferredPlayer = QStringLiteral("system:vlc");
    input.systemTrack = systemTrack(QStringLiteral("vlc"), false); // the user pauses the picked one
    for (int poll = 0; poll < 3; ++poll) {
        EXPECT_EQ(chosenPlayer(mergeTracks(memory, input)), "system:vlc") << "poll " << poll;
        EXPECT_EQ(memory.preferredPlayer, std::optional<QString>(QStringLiteral("system:vlc"))) << "poll " << poll;
    }
}

TEST(TrackMergeTest, ChoiceRulesWhenNothingWasPicked)
{
    struct Row { const char *name; QString lastPlayer; QList<Track> tabs; const char *expected; };
    // In the first row chrome:1 is last but paused while tab 2 plays, so chrome:2 wins; in the
    // last row both play and chrome:2 holds its place although tab 1 is listed earlier. The third
    // row's last player is not listed, so list order decides.
    const Row rows[] = {
        {"first playing beats paused last", "chrome:1",
         {tab(MediaSource::chrome, 1, false), tab(MediaSource::chrome, 2, true)}, "chrome:2"},
        {"paused last player shown when nothing plays", "chrome:2",
         {tab(MediaSource::chrome, 1, false), tab(MediaSource::chrome, 2, false)}, "chrome:2"},
        {"else the first listed", "spotify",
         {tab(MediaSource::chrome, 1, false), tab(MediaSource::chrome, 2, false)}, "chrome:1"},
        {"playing last player beats earlier playing", "chrome:2",
         {tab(MediaSource::chrome, 1, true), tab(MediaSource::chrome, 2, true)}, "chrome:2"},
    };
    for (const Row &row : rows) {
        PlayerMemory memory;
        memory.lastPlayer = row.lastPlayer;
        MergeInput input;
        input.chrome = scan(row.tabs);
        EXPECT_EQ(chosenPlayer(mergeTracks(memory, input)), row.expected) << row.name;
    }
}

TEST(TrackMergeTest, PreferenceForAVanishedPlayerIsCleared)
{
    PlayerMemory memory;
    memory.preferredPlayer = QStringLiteral("chrome:9");
    MergeInput input;
    input.spotify = PlayerState::playing(spotifyTrack(false));
    EXPECT_EQ(chosenPlayer(mergeTracks(memory, input)), "spotify");
    EXPECT_FALSE(memory.preferredPlayer.has_value());
}

TEST(TrackMergeTest, SystemCopyOfAListedPlayerIsDropped)
{
    PlayerMemory memory;
    MergeInput input;
    // The app id is what marks this as the same player as the Safari tabs; with "vlc" further
    // down, the system track stays.
    input.systemTrack = systemTrack(QStringLiteral("com.apple.Safari"), true);
    input.safari = scan({tab(MediaSource::safari, 3, true)});
    mergeTracks(memory, input);
    ASSERT_EQ(memory.allTracks.size(), 1);
    EXPECT_EQ(memory.allTracks[0].source, MediaSource::safari);

    input.safari.reset(); // Safari reading switched off
    mergeTracks(memory, input);
    ASSERT_EQ(memory.allTracks.size(), 1);
    EXPECT_EQ(memory.allTracks[0].source, MediaSource::system);

    // Another application's system track is kept, after the browser tracks.
    input.safari = scan({tab(MediaSource::safari, 3, true)});
    input.systemTrack = systemTrack(QStringLiteral("vlc"), true);
    mergeTracks(memory, input);
    ASSERT_EQ(memory.allTracks.size(), 2);
    EXPECT_EQ(memory.allTracks[1].appID, "vlc");
}

TEST(TrackMergeTest, ListIsCutAfterTenTracks)
{
    // Eleven tabs and one system track make twelve candidates. The first ten in order stay, so the
    // list ends with tab 10, and tab 11 and the vlc track are both cut.
    QList<Track> tabs;
    for (int i = 1; i <= 11; ++i)
        tabs << tab(MediaSource::chrome, i, true);
    PlayerMemory memory;
    MergeInput input;
    input.chrome = scan(tabs);
    input.systemTrack = systemTrack(QStringLiteral("vlc"), true);
    mergeTracks(memory, input);
    ASSERT_EQ(memory.allTracks.size(), 10);
    EXPECT_EQ(memory.allTracks.last().id, "10");
}

TEST(TrackMergeTest, ProblemReportedWhenNothingIsListed)
{
    struct Row {
        const char *name;
        PlayerState spotify;
        std::optional<BrowserResult> chrome;
        std::optional<BrowserResult> safari;
        bool chromeWatched;
        PlayerState expected;
    };
    // The rows fix a ranking: a refusal from Spotify or a browser, then blocked scripts, then
    // nothing playing, then not running. In the fifth row Spotify is not running, but the watched
    // Chrome turns the answer into nothing playing.
    const Row rows[] = {
        {"spotify refusal beats blocked scripts", PlayerState::notAllowed(MediaSource::spotify),
         scan({}, PlayerState::needsBrowserJS(MediaSource::chrome)), std::nullopt, true,
         PlayerState::notAllowed(MediaSource::spotify)},
        {"any refusal beats blocked scripts", PlayerState::notRunning(),
         scan({}, PlayerState::needsBrowserJS(MediaSource::chrome)),
         scan({}, PlayerState::notAllowed(MediaSource::safari)), true, PlayerState::notAllowed(MediaSource::safari)},
        {"blocked scripts", PlayerState::nothingPlaying(), scan({}, PlayerState::needsBrowserJS(MediaSource::chrome)),
         std::nullopt, true, PlayerState::needsBrowserJS(MediaSource::chrome)},
        {"spotify idle", PlayerState::nothingPlaying(), std::nullopt, std::nullopt, false, PlayerState::nothingPlaying()},
        {"watched browser with empty tabs", PlayerState::notRunning(), scan({}), std::nullopt, true,
         PlayerState::nothingPlaying()},
        {"browser not watched", PlayerState::notRunning(), std::nullopt, std::nullopt, false, PlayerState::notRunning()},
    };
    for (const Row &row : rows) {
        PlayerMemory memory;
        // A key no row lists, so the check below would notice if a merge without a choice
        // overwrote or cleared it.
        memory.lastPlayer = QStringLiteral("chrome:4");
        MergeInput input;
        input.spotify = row.spotify;
        input.chrome = row.chrome;
        input.safari = row.safari;
        input.chromeWatched = row.chromeWatched;
        EXPECT_EQ(mergeTracks(memory, input), row.expected) << row.name;
        EXPECT_EQ(memory.lastPlayer, "chrome:4") << row.name << ": kept when nothing is chosen";
        EXPECT_TRUE(memory.allTracks.isEmpty()) << row.name;
    }
}
