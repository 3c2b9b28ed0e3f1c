// Which MPRIS player is Now Playing across passes: the latest start wins, a paused choice stays,
// a vanished one falls back to the first, unanswered questions change nothing.
#include <gtest/gtest.h>

#include "logic/PlayerChoice.h"

using namespace quillfeed;

namespace {
// Short names keep each pass readable as a small table of players and states.
constexpr Playback P = Playback::playing, S = Playback::notPlaying, U = Playback::unknown;
// Keeps the order of the list, which matters because the chooser falls back to the first player.
std::vector<PlayerStatus> pass(std::initializer_list<std::pair<const char *, Playback>> players)
{
    std::vector<PlayerStatus> out;
    for (auto &[n, p] : players)
        out.push_back({n, p});
    return out;
}
} // namespace

TEST(PlayerChooser, FollowsTheMostRecentStartAndKeepsAPausedChoice)
{
    // The chooser remembers earlier passes, so each expectation builds on the ones above it and
    // the lines cannot be reordered.
    PlayerChooser c;
    EXPECT_EQ(c.choose({}), std::nullopt);
    EXPECT_EQ(c.choose(pass({{"a", S}, {"b", S}})), "a") << "nothing plays: the first";
    EXPECT_EQ(c.choose(pass({{"a", S}, {"b", P}})), "b") << "b started";
    // A start is a change from not playing to playing. Here a makes that change while b was
    // already playing, so a wins.
    EXPECT_EQ(c.choose(pass({{"a", P}, {"b", P}})), "a") << "a started after b";
    EXPECT_EQ(c.choose(pass({{"a", P}, {"b", P}})), "a") << "still a: b did not restart";
    EXPECT_EQ(c.choose(pass({{"a", S}, {"b", P}})), "b") << "a paused: b is the only one playing";
    EXPECT_EQ(c.choose(pass({{"a", S}, {"b", S}})), "b") << "both paused: the last choice stays";
    EXPECT_EQ(c.choose(pass({{"a", S}, {"c", S}})), "a") << "the last choice vanished: the first";
}

TEST(PlayerChooser, AResumedPlayerIsNowPlayingAgain)
{
    PlayerChooser c;
    EXPECT_EQ(c.choose(pass({{"a", P}, {"b", S}})), "a");
    EXPECT_EQ(c.choose(pass({{"a", P}, {"b", P}})), "b") << "b started";
    // The pause seen in this pass is what makes a's next playing state count as a new start.
    EXPECT_EQ(c.choose(pass({{"a", S}, {"b", P}})), "b");
    EXPECT_EQ(c.choose(pass({{"a", P}, {"b", P}})), "a") << "a resumed: its new start is the latest";
}

TEST(PlayerChooser, UnansweredQuestionIsNoStart)
{
    PlayerChooser c;
    EXPECT_EQ(c.choose(pass({{"a", P}, {"b", S}})), "a");
    EXPECT_EQ(c.choose(pass({{"a", P}, {"b", P}})), "b");
    // If unknown counted as a pause, the next pass would look like a start of a and take the
    // choice from b. Compare AResumedPlayerIsNowPlayingAgain, where the same steps with a real
    // pause end at a.
    EXPECT_EQ(c.choose(pass({{"a", U}, {"b", P}})), "b");
    EXPECT_EQ(c.choose(pass({{"a", P}, {"b", P}})), "b") << "a answering again is not a new start";
}

TEST(PlayerChooser, PlayersStartingTogetherGoInListOrder)
{
    PlayerChooser c;
    // Both starts are seen in the same pass, so neither is later and the list position decides.
    EXPECT_EQ(c.choose(pass({{"a", P}, {"b", P}})), "a");
}
