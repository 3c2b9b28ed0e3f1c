// What the panel shows between polls and right after a command, and how media keys are decided.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <tuple>

#include "core/MediaKeyDecision.h"
#include "core/PlaybackGuess.h"

using namespace velmora;

namespace {
// Builds tracks that differ only in source, playing state and times, for checks of two separate
// concerns. The guess functions work out what to show from the last known track before a poll
// confirms it. For media keys, decideMediaKey judges whether to take a key from what is shown and
// what the system would pick, and MediaKeyGate applies such an answer to a whole press, with its
// repeats and release.
Track track(MediaSource source, bool playing, double position, double duration)
{
    Track t;
    t.source = source;
    t.id = QStringLiteral("7");
    t.name = QStringLiteral("Song");
    t.isPlaying = playing;
    t.position = position;
    t.duration = duration;
    return t;
}
} // namespace

TEST(PlaybackGuessTest, ShownPositionAndPlayPauseGuess)
{
    struct Row { const char *name; bool playing; double position, duration, since; double shown; };
    const Row rows[] = {
        {"playing moves on", true, 60, 200, 0.8, 60.8},
        {"playing stops at the end", true, 100, 101, 3, 101},
        {"unknown duration shows 0", true, 10, 0, 1, 0},
        {"paused stays put", false, 100, 101, 3, 100},
    };
    for (const Row &row : rows) {
        const Track t = track(MediaSource::spotify, row.playing, row.position, row.duration);
        EXPECT_DOUBLE_EQ(shownPosition(t, row.since), row.shown) << row.name;
        // The guess needs the time since the poll as well: pausing at 60 polled plus 0.8 elapsed
        // must freeze at 60.8, or the position would jump back to 60.
        const Track g = guessAfterPlayPause(t, row.since);
        EXPECT_EQ(g.isPlaying, !row.playing) << row.name;
        EXPECT_DOUBLE_EQ(g.position, row.shown) << row.name << ": frozen where it was shown";
        EXPECT_EQ(g.name, t.name);
    }
    // The target is an absolute position, not an offset from 5, and seeking leaves the playing
    // state alone.
    const Track sought = guessAfterSeek(track(MediaSource::system, true, 5, 100), 42);
    EXPECT_DOUBLE_EQ(sought.position, 42);
    EXPECT_TRUE(sought.isPlaying);
}

TEST(PlaybackGuessTest, TheNextShownChangeIsTheNearestOfTheTimesAndTheBar)
{
    const double never = std::numeric_limits<double>::infinity();
    struct Row { const char *name; bool playing; double position, duration, barPixels; double wait; double slack = 0; };
    const Row rows[] = {
        {"elapsed turns first", true, 10.25, 180, 0, 0.75},
        {"remaining turns first", true, 10.75, 180.5, 0, 0.25},
        {"the bar's next pixel comes first", true, 10.4, 100.7, 400, 42 * 100.7 / 400 - 10.4},
        {"a remaining time on a whole second turns now", true, 10.5, 100.5, 0, 0},
        {"past its last change", true, 99.9, 99.95, 0, never},
        {"paused: nothing moves", false, 10, 180, 200, never},
        {"no length: nothing moves", true, 10, 0, 200, never},
        {"at the end: nothing moves", true, 180, 180, 200, never},
        {"a change within the slack comes along", true, 10.8, 180.9, 0, 0.2, 0.25},
        {"a change beyond the slack waits for its own wake", true, 10.4, 180.5, 0, 0.1, 0.25},
        {"the bar's next pixel and the remaining time share a wake", true, 10.4, 100.52, 201.04, 0.12, 0.25},
        {"with slack, the last change still comes", true, 99.9, 100.3, 0, 0.1, 0.25},
    };
    for (const Row &row : rows) {
        const Track t = track(MediaSource::spotify, row.playing, row.position, row.duration);
        const double wait = secondsToNextShownChange(t, row.position, row.barPixels, row.slack);
        if (std::isinf(row.wait))
            EXPECT_EQ(wait, row.wait) << row.name;
        else
            EXPECT_NEAR(wait, row.wait, 1e-9) << row.name;
    }
}

// Woken only at the computed moments, the panel shows every change of the times and the bar, none
// later than the slack allows, and wakes for nothing else; with slack, changes close together
// share a wake.
TEST(PlaybackGuessTest, WakingAtTheNextShownChangeMissesNoneAndWastesNone)
{
    const double duration = 7.3, barPixels = 3.5;
    const auto shown = [&](double x) {
        return std::tuple(std::floor(x), std::floor(duration - x), std::floor(x * barPixels / duration));
    };
    const Track t = track(MediaSource::system, true, 0, duration);
    // The elapsed and remaining seconds turn 0.3 s apart, each bar pixel within 0.1 s of a second.
    struct Case { double slack; int wakes; };
    for (const Case c : {Case{0, 7 + 7 + 3}, Case{shownChangeSlack, 7 + 7}}) {
        double x = 0.1;
        int wakes = 0;
        while (true) {
            const double wait = secondsToNextShownChange(t, x, barPixels, c.slack);
            if (!std::isfinite(wait))
                break;
            ASSERT_LT(++wakes, 100);
            const double unchanged = std::max(wait - c.slack, 0.0); // nothing may change this early
            for (double f : {0.1, 0.5, 0.9})
                EXPECT_EQ(shown(x + unchanged * f), shown(x))
                    << "a change shown later than the slack, at " << x + unchanged * f << ", slack " << c.slack;
            const double woken = x + wait + 1e-6;
            EXPECT_NE(shown(woken), shown(x)) << "a wake with nothing to show, at " << woken << ", slack " << c.slack;
            x = woken;
        }
        EXPECT_EQ(shown(x), shown(duration)) << "a change left unshown, slack " << c.slack;
        EXPECT_EQ(wakes, c.wakes) << "slack " << c.slack;
    }
}

TEST(MediaKeyDecisionTest, TakesTheKeyForItsOwnPlayersOrWhenTheSystemWouldPickAnotherApp)
{
    const auto spotify = track(MediaSource::spotify, true, 0, 100);
    const auto chrome = track(MediaSource::chrome, true, 0, 100);
    const auto system = track(MediaSource::system, true, 0, 100);
    const SystemPick none;
    const SystemPick spotifyPick{QStringLiteral("com.spotify.client"), std::nullopt};
    const SystemPick safariPick{QStringLiteral("com.apple.Safari"), std::nullopt};
    // The second field is the parent app; when present it is the one compared and reported, so
    // this helper counts as Chrome.
    const SystemPick chromeViaParent{QStringLiteral("org.example.helper"), QStringLiteral("com.google.Chrome")};

    // The app is the system's pick as the verdict reports it, expected even when the key is not
    // taken.
    struct Row { const char *name; bool on; std::optional<Track> shown; SystemPick pick; bool handle; const char *app; bool own = false; };
    // The switch comes first: with keys off nothing is taken, not even for a player with its own
    // service. Such a service then takes the key whatever the system picks. A system player
    // without one leaves the key alone, and Spotify or Chrome takes it only when the pick is a
    // different app; an empty pick counts as different and is reported as "unknown".
    const Row rows[] = {
        {"keys switched off", false, chrome, safariPick, false, "com.apple.Safari"},
        {"nothing shown", true, std::nullopt, safariPick, false, "com.apple.Safari"},
        {"system player shown", true, system, safariPick, false, "com.apple.Safari"},
        {"system picks the same app", true, spotify, spotifyPick, false, "com.spotify.client"},
        {"parent counts before bundle", true, chrome, chromeViaParent, false, "com.google.Chrome"},
        {"system picks another app", true, chrome, safariPick, true, "com.apple.Safari"},
        {"system reports nothing", true, spotify, none, true, "unknown"},
        {"system player with a service of its own", true, system, safariPick, true, "com.apple.Safari", true},
        {"... even the one the system picks", true, system, spotifyPick, true, "com.spotify.client", true},
        {"... but not with the keys off", false, system, none, false, "unknown", true},
    };
    for (const Row &row : rows) {
        const MediaKeyVerdict v = decideMediaKey(row.on, row.shown, row.pick, row.own);
        EXPECT_EQ(v.handle, row.handle) << row.name;
        EXPECT_EQ(v.systemApp, QString::fromLatin1(row.app)) << row.name;
    }
}

TEST(MediaKeyGateTest, RepeatsAndReleaseFollowTheirPress)
{
    // One gate serves every step below, so the order matters: a repeat or release is answered from
    // the press before it.
    MediaKeyGate gate;
    int asked = 0;
    QStringList pressed;
    // Only next is accepted, so a "+" in the log can come only from a key that acts as next.
    auto ask = [&](MediaKey key) { ++asked; return key == MediaKey::next; };
    auto onPress = [&](MediaKey key, bool taken) { pressed << keyName(key) + (taken ? "+" : "-"); };

    EXPECT_EQ(gate.handle({17, true, false}, ask, onPress), true);
    // A repeat reuses the press's answer without asking again, yet it still reaches onPress, which
    // is why "next+" is logged twice at the start. The release returns the same answer but logs
    // nothing.
    EXPECT_EQ(gate.handle({17, true, true}, ask, onPress), true) << "repeat";
    EXPECT_EQ(gate.handle({17, false, false}, ask, onPress), true) << "release";
    EXPECT_EQ(asked, 1) << "holding a key asks once";

    EXPECT_EQ(gate.handle({16, true, false}, ask, onPress), false);
    // The release of a refused key must be refused too, so that whoever got the press also gets
    // the release.
    EXPECT_EQ(gate.handle({16, false, false}, ask, onPress), false);
    EXPECT_EQ(gate.handle({19, true, false}, ask, onPress), true) << "fast-forward acts as next";
    EXPECT_EQ(gate.handle({20, true, false}, ask, onPress), false) << "rewind acts as previous";
    // nullopt differs from false: the gate has no say over this key, so neither callback runs and
    // nothing is logged, while a refused key is still logged with "-".
    EXPECT_EQ(gate.handle({0, true, false}, ask, onPress), std::nullopt) << "volume keys pass untouched";
    EXPECT_EQ(gate.handle({21, true, false}, ask, onPress), std::nullopt);
    EXPECT_EQ(pressed, (QStringList{"next+", "next+", "playPause-", "next+", "previous-"}));
}
