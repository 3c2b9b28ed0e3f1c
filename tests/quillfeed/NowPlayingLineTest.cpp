// The JSON line: exactly the members that may appear, "art" only when the artwork changes,
// numbers that always stay numbers.
#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

#include "logic/ArtHash.h"
#include "logic/Base64.h"
#include "logic/NowPlayingLine.h"
#include "logic/OutsideText.h"

using namespace quillfeed;
using nlohmann::json;

namespace {
// Comparing whole sets of names makes a test fail on an unexpected member as well as on a missing
// one.
std::set<std::string> keys(const json &o)
{
    std::set<std::string> k;
    for (auto it = o.begin(); it != o.end(); ++it)
        k.insert(it.key());
    return k;
}

json parse(const Line &line)
{
    EXPECT_EQ(line.text.back(), '\n');
    // The first line feed must also be the last character, so a reader can split the stream at
    // line feeds.
    EXPECT_EQ(line.text.find('\n'), line.text.size() - 1) << "one line";
    const json o = json::parse(line.text);
    // Dumping the parsed value again gives no whitespace and, as nlohmann's default object is a
    // sorted map, members in alphabetical order. The line has to match that byte for byte.
    EXPECT_EQ(o.dump() + "\n", line.text) << "compact";
    return o;
}

// Gives a playing track whose hash always belongs to the art passed in. The album is left unset on
// purpose, so that FullTrackMembers can see it come out as null. Empty art stands for a track
// without a cover.
NowPlaying track(std::string_view art)
{
    NowPlaying np;
    np.hasInfo = true;
    np.title = "Tone One";
    np.artist = "Ann, Bob";
    np.duration = 120;
    np.elapsed = 3.5;
    np.rate = 1;
    np.art = art;
    np.artHash = artHash(art);
    np.playing = true;
    np.bundle = "mpv";
    return np;
}
} // namespace

TEST(NowPlayingLine, WithoutInformationOnlyPlayingBundleAndParent)
{
    NowPlaying np;
    const json o = parse(buildLine(np, 0));
    EXPECT_EQ(keys(o), (std::set<std::string>{"playing", "bundle", "parent"}));
    EXPECT_EQ(o["playing"], 0);
    EXPECT_TRUE(o["bundle"].is_null());
    EXPECT_TRUE(o["parent"].is_null());
}

TEST(NowPlayingLine, FullTrackMembers)
{
    // The byte 0x89 cannot stand alone in UTF-8, so these bytes would not survive as plain JSON
    // text. They show that the art travels as Base64 and comes back unchanged.
    const std::string art = "\x89PNG bytes";
    const Line line = buildLine(track(art), 0);
    const json o = parse(line);
    EXPECT_EQ(keys(o), (std::set<std::string>{"title", "artist", "album", "duration", "elapsed", "rate", "artHash",
                                              "art", "playing", "bundle", "parent"}));
    EXPECT_EQ(o["title"], "Tone One");
    EXPECT_EQ(o["artist"], "Ann, Bob");
    EXPECT_TRUE(o["album"].is_null());
    EXPECT_EQ(o["duration"], 120.0);
    EXPECT_EQ(o["elapsed"], 3.5);
    EXPECT_EQ(o["rate"], 1.0);
    EXPECT_EQ(o["playing"], 1);
    EXPECT_EQ(o["bundle"], "mpv");
    EXPECT_EQ(o["artHash"].get<std::uint64_t>(), artHash(art));
    // The hash is also returned beside the text, so a caller can keep it without parsing the line.
    EXPECT_EQ(line.artHash, artHash(art));
    EXPECT_EQ(base64Decode(o["art"].get<std::string>()), art);
}

TEST(NowPlayingLine, ArtOnlyWhenTheHashChanges)
{
    const std::string cover = "cover bytes", other = "other cover";
    // `previous` is the hash handed to buildLine as that of the line before, with 0 for a line
    // that had no cover.
    struct Row { const char *name; std::string_view art; std::uint64_t previous; bool hasArt; };
    const Row rows[] = {
        {"first line with a cover", cover, 0, true},
        {"same cover again", cover, artHash(cover), false},
        {"new cover", other, artHash(cover), true},
        {"no cover: hash 0, no art", {}, artHash(cover), false},
        {"cover back after a line without one", cover, 0, true},
    };
    // A different hash alone is not enough for "art": in the fourth row it goes from the cover's
    // hash to 0, and there are no bytes to send. The last row has the same input as the first,
    // because after a line without a cover the previous hash is 0 and the cover must be sent
    // again.
    for (const Row &r : rows) {
        const json o = parse(buildLine(track(r.art), r.previous));
        EXPECT_EQ(o.contains("art"), r.hasArt) << r.name;
        EXPECT_EQ(o["artHash"].get<std::uint64_t>(), artHash(r.art)) << r.name;
    }
}

TEST(NowPlayingLine, NumbersThatJsonCannotHoldBecomeZero)
{
    // JSON has no NaN or infinity, and nlohmann would write either one as null. A reader expecting
    // a number would then get another type, so buildLine has to put 0 there first.
    NowPlaying np = track({});
    np.duration = NAN;
    np.elapsed = INFINITY;
    const json o = parse(buildLine(np, 0));
    EXPECT_EQ(o["duration"], 0.0);
    EXPECT_EQ(o["elapsed"], 0.0);
}

TEST(NowPlayingLine, InvalidUtf8IsReplacedNotDropped)
{
    NowPlaying np = track({});
    // 0xFF occurs nowhere in valid UTF-8, and nlohmann's dump throws on such text by default. The
    // expected EF BF BD is U+FFFD, the replacement character.
    np.title = std::string("Bad \xff title");
    const json o = parse(buildLine(np, 0));
    EXPECT_EQ(o["title"], "Bad \xEF\xBF\xBD title");
}

TEST(OutsideText, CutAtTheLimitNeverInsideACharacter)
{
    const auto replaced = [](std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i)
            out += "\xEF\xBF\xBD";
        return out;
    };
    const std::string limitA(kOutsideTextLimit, 'a');
    const std::string note = "\xF0\x9F\x8E\xB5"; // one character of four bytes
    // The limit counts characters, not bytes, and a replacement counts as one. E2 82 before "z" is
    // a single cut-off sequence, so it gives one replacement, which fills the limit and drops
    // "zz". C0 80 ED A0 80 gives five, since C0 can never lead and ED may not be followed by A0.
    // The literal before "b" is split because "\x80b" would be read as one longer hex escape.
    struct Row {
        const char *name;
        std::string text, expected;
    } rows[] = {
        {"short", "Song", "Song"},
        {"exactly the limit", limitA, limitA},
        {"one over", limitA + "b", limitA},
        {"a multi-byte character after the limit", limitA + note, limitA},
        {"multi-byte characters up to the limit", std::string(), std::string()},
        {"a stray continuation run: one replacement a byte", "a" + std::string(5000, '\x80'), "a" + replaced(kOutsideTextLimit - 1)},
        {"a sequence cut short is one replacement", std::string(kOutsideTextLimit - 1, 'a') + "\xE2\x82" + "zz",
         std::string(kOutsideTextLimit - 1, 'a') + replaced(1)},
        {"overlong and surrogate forms are broken", "\xC0\x80\xED\xA0\x80" "b", replaced(5) + "b"},
        {"the lead after a broken sequence starts a character", "\xE2\x82\xC3\xA9", replaced(1) + "\xC3\xA9"},
    };
    // Index 4 is the "multi-byte characters up to the limit" row, so a row added above it shifts
    // this index. Its input has five characters too many, and exactly kOutsideTextLimit of them,
    // four bytes each, must remain.
    for (std::size_t i = 0; i < kOutsideTextLimit + 5; ++i)
        rows[4].text += note;
    for (std::size_t i = 0; i < kOutsideTextLimit; ++i)
        rows[4].expected += note;
    for (const Row &row : rows)
        EXPECT_EQ(capOutsideText(row.text), row.expected) << row.name;
}

TEST(NowPlayingLine, TextsOfAHugePlayerAreCut)
{
    NowPlaying np = track({});
    np.title = std::string(5'000'000, 't');
    // A C3 followed by another C3 is broken at every byte, so each input byte grows to the three
    // bytes of U+FFFD. This is the worst case for the length of the line.
    np.album = std::string(5'000'000, '\xC3'); // lead bytes only: broken UTF-8
    np.artist = std::string(5'000'000, 'a');
    np.bundle = std::string(5'000'000, 'b');
    const Line line = buildLine(np, 0);
    // Three texts of one byte a character and one of up to three bytes make at most six times the
    // limit, plus the member names and numbers.
    EXPECT_LT(line.text.size(), 20'000u);
    const json o = parse(line);
    EXPECT_EQ(o["title"].get<std::string>(), std::string(kOutsideTextLimit, 't'));
    EXPECT_EQ(o["artist"].get<std::string>().size(), kOutsideTextLimit);
    EXPECT_EQ(o["bundle"].get<std::string>().size(), kOutsideTextLimit);
    EXPECT_LE(o["album"].get<std::string>().size(), 3 * kOutsideTextLimit); // each one replaced by U+FFFD
}

TEST(ArtHash, StableNonZeroAndExactAsAJsonNumber)
{
    // 0 is kept for "no cover", which the art decision in buildLine relies on.
    EXPECT_EQ(artHash({}), 0u);
    const std::string a = "abc", b = "abd";
    // The second string is a separate object, so equal hashes must come from the contents and not
    // from the address.
    EXPECT_EQ(artHash(a), artHash(std::string("abc")));
    EXPECT_NE(artHash(a), artHash(b));
    // One NUL byte is still artwork and must not be mistaken for an absent cover.
    EXPECT_NE(artHash(std::string(1, '\0')), 0u);
    // Many JSON readers keep numbers as doubles, which hold every integer up to 2^53 exactly. A
    // larger hash could be rounded there and no longer match.
    for (const std::string &s : {a, b, std::string(100000, 'x')})
        EXPECT_LT(artHash(s), std::uint64_t(1) << 53) << "a double holds it exactly";
}
