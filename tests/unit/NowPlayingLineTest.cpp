// Reading Quillfeed's lines and the system track made from them: members and their defaults,
// staleness after 6 s, the position carried forward and capped at the duration, and which lines are news.
#include <gtest/gtest.h>

#include <functional>

#include "core/NowPlayingLine.h"

using namespace velmora;

// An empty result means the line itself was unusable. A valid object without a title still gives a
// value, as NoTitleMeansNoItem checks. The rows mix broken JSON with well-formed JSON whose top
// level is an array, a number, a string or null.
TEST(NowPlayingLine, SkipsWhatIsNotAnObject)
{
    for (const char *line : {"", "not json", "[1,2]", "42", "\"text\"", "{\"title\":", "null"})
        EXPECT_FALSE(parseNowPlayingLine(line, 0).has_value()) << line;
}

TEST(NowPlayingLine, MembersAndDefaults)
{
    // The second argument is the time of receipt in seconds and comes back as receivedAt, 50 here.
    // The two raw strings are adjacent literals, so the parser sees one object. The number 1 in
    // "playing" has to read as true.
    const auto full = parseNowPlayingLine(
        R"({"title":"Song","artist":"Ann","album":"LP","duration":200.5,"elapsed":12.25,"rate":1,"artHash":77,)"
        R"("playing":1,"bundle":"vlc","parent":"com.google.Chrome"})",
        50);
    ASSERT_TRUE(full && full->item);
    const NowPlayingItem &i = *full->item;
    EXPECT_EQ(i.title, "Song");
    EXPECT_EQ(i.artist, "Ann");
    EXPECT_EQ(i.album, "LP");
    EXPECT_EQ(i.duration, 200.5);
    EXPECT_EQ(i.elapsed, 12.25);
    EXPECT_TRUE(i.playing);
    EXPECT_EQ(i.bundle, "vlc");
    EXPECT_EQ(i.parent, std::optional<QString>("com.google.Chrome"));
    EXPECT_EQ(i.artHash, 77);
    EXPECT_EQ(i.receivedAt, 50);

    // A member of the wrong type costs that member and not the line: null for the artist and 5 for
    // the album both read as empty text. The absent duration, elapsed and artHash fall back to 0.
    const auto sparse = parseNowPlayingLine(R"({"title":"Song","artist":null,"album":5,"playing":0,"bundle":null,"parent":null})", 0);
    ASSERT_TRUE(sparse && sparse->item);
    EXPECT_EQ(sparse->item->artist, "");
    EXPECT_EQ(sparse->item->album, "");
    EXPECT_EQ(sparse->item->duration, 0);
    EXPECT_EQ(sparse->item->elapsed, 0);
    EXPECT_FALSE(sparse->item->playing);
    EXPECT_EQ(sparse->item->bundle, "");
    EXPECT_EQ(sparse->item->parent, std::nullopt);
    EXPECT_EQ(sparse->item->artHash, 0);
}

TEST(NowPlayingLine, NoTitleMeansNoItem)
{
    // A title that is absent, null, empty or a number counts as no title. The line still parses,
    // which lets a caller tell "nothing is playing" from a line it should skip.
    for (const char *line : {R"({"playing":0,"bundle":null,"parent":null})", R"({"title":null,"playing":1})",
                             R"({"title":"","playing":1})", R"({"title":7,"playing":1})"}) {
        const auto parsed = parseNowPlayingLine(line, 0);
        ASSERT_TRUE(parsed.has_value()) << line;
        EXPECT_FALSE(parsed->item.has_value()) << line;
    }
}

TEST(NowPlayingLine, ArtworkBytesAndHashes)
{
    // "Zm9v" is base64 for "foo". Text that does not decode, or a number in its place, gives empty
    // bytes and leaves the rest of the line usable.
    const auto withArt = parseNowPlayingLine(R"({"title":"T","artHash":5,"art":"Zm9v"})", 0);
    EXPECT_EQ(withArt->art, QByteArray("foo"));
    EXPECT_EQ(parseNowPlayingLine(R"({"title":"T","artHash":5,"art":"*not base64*"})", 0)->art, QByteArray());
    EXPECT_EQ(parseNowPlayingLine(R"({"title":"T","artHash":5,"art":3})", 0)->art, QByteArray());
    // Quillfeed's hashes fit in 53 bits; a wider one still maps to one fixed integer.
    EXPECT_EQ(parseNowPlayingLine(R"({"artHash":9007199254740991})", 0)->artHash, 9007199254740991LL);
    // This is 2^64 - 2048, above the largest qint64, so it cannot be stored as it stands. The test
    // leaves the mapped value open and asks for two things: it is not 0, which is what a line
    // without a hash gets, and reading the line again gives the same number.
    const qint64 wide = parseNowPlayingLine(R"({"artHash":18446744073709549568})", 0)->artHash;
    EXPECT_NE(wide, 0);
    EXPECT_EQ(parseNowPlayingLine(R"({"artHash":18446744073709549568})", 0)->artHash, wide);
}

namespace {
// "Song" by Ann on vlc, playing, received at 1000 s.
NowPlayingItem playingItem(double elapsed, double duration)
{
    NowPlayingItem item;
    item.title = "Song";
    item.artist = "Ann";
    item.album = "LP";
    item.elapsed = elapsed;
    item.duration = duration;
    item.playing = true;
    item.bundle = "vlc";
    item.artHash = 9;
    item.receivedAt = 1000;
    return item;
}
} // namespace

TEST(SystemTrack, StalenessAndPosition)
{
    NowPlayingItem item = playingItem(100, 101);

    struct Row { const char *name; bool playing; double duration; double now; std::optional<double> position; };
    // While playing, the position is elapsed plus the line's age, held to the duration when that
    // is above 0. With elapsed 100 and an age of 2.5 s that is 102.5, or 101 when the track lasts
    // 101 s. An empty position means no track is expected, and a paused line goes stale as well.
    const Row rows[] = {
        {"playing, capped at the duration", true, 101, 1002.5, 101},
        {"paused stays put", false, 101, 1002.5, 100},
        {"playing, carried forward", true, 200, 1002.5, 102.5},
        {"unknown duration is no cap", true, 0, 1003, 103},
        {"just under 6 s is fresh", true, 200, 1005.999, 105.999},
        {"6 s is stale", true, 200, 1006, std::nullopt},
        {"long stale", false, 200, 1100, std::nullopt},
    };
    for (const Row &r : rows) {
        item.playing = r.playing;
        item.duration = r.duration;
        const auto t = systemTrack(item, r.now);
        // This has to be an ASSERT: once both sides agree, a track implies that r.position holds a
        // value and can be dereferenced below.
        ASSERT_EQ(t.has_value(), r.position.has_value()) << r.name;
        if (t) {
            EXPECT_NEAR(t->position, *r.position, 1e-9) << r.name;
        }
    }
    EXPECT_FALSE(systemTrack(std::nullopt, 0).has_value());
}

TEST(SystemTrack, IdentityPrefersTheParentApplication)
{
    NowPlayingItem item;
    item.title = "Video";
    item.artist = "Channel";
    item.bundle = "com.example.helper";
    item.parent = QStringLiteral("com.google.Chrome");
    item.playing = true;
    item.duration = 60;
    item.elapsed = 1;
    item.artHash = 42;
    item.receivedAt = 10;
    // The time equals receivedAt, so the line has age 0 and is fresh, which makes dereferencing
    // the result sound. The id joins the application, the title and the artist with "|".
    Track t = *systemTrack(item, 10);
    EXPECT_EQ(t.source, MediaSource::system);
    EXPECT_EQ(t.appID, "com.google.Chrome");
    EXPECT_EQ(t.id, "com.google.Chrome|Video|Channel");
    EXPECT_EQ(t.playerID(), "system:com.google.Chrome");
    EXPECT_EQ(t.name, "Video");
    EXPECT_EQ(t.artist, "Channel");
    EXPECT_EQ(t.album, "");
    EXPECT_EQ(t.duration, 60);
    EXPECT_EQ(t.artHash, 42);
    EXPECT_TRUE(t.isPlaying);
    EXPECT_TRUE(t.artworkURLs.isEmpty());
    EXPECT_TRUE(t.url.isEmpty());

    item.album = "Uploads";
    EXPECT_EQ(systemTrack(item, 10)->album, "Uploads");
    // Without a parent the bundle becomes the application.
    item.parent.reset();
    EXPECT_EQ(systemTrack(item, 10)->appID, "com.example.helper");
}

TEST(SystemTrack, CarriesTheWebAddressOfTheLine)
{
    struct Row { const char *member; QString url; };
    const Row rows[] = {
        {R"("url":"https://www.youtube.com/watch?v=1")", QStringLiteral("https://www.youtube.com/watch?v=1")},
        {R"("url":"file:///tmp/song.ogg")", QString()},
        {R"("url":42)", QString()},
        {R"("other":1)", QString()},
    };
    for (const Row &row : rows) {
        // The fixed part ends in a comma and the row supplies the last member, so a row must hold
        // exactly one member for the JSON to stay valid. The "other" row keeps it valid while
        // leaving the address out.
        const QByteArray line = QByteArrayLiteral(R"({"title":"Clip","playing":1,"bundle":"org.mozilla.firefox",)") + row.member + "}";
        const auto parsed = parseNowPlayingLine(line, 5);
        ASSERT_TRUE(parsed && parsed->item) << row.member;
        EXPECT_EQ(parsed->item->url, row.url) << row.member;
        EXPECT_EQ(systemTrack(parsed->item, 5)->url, row.url) << row.member;
    }
}

TEST(NowPlayingNews, OnlyALineThatChangesWhatIsShownIsNews)
{
    const NowPlayingItem before = playingItem(10, 200);

    struct Row { const char *name; std::function<void(NowPlayingItem &)> change; bool news; };
    // A line is compared with where the earlier one should be by now: 10 s at time 1000 gives 11 s
    // at 1001. Being 0.6 s off is tolerated, while 60 or 2 is a seek. In the last row 17 s is just
    // where playback should be, yet the earlier line is 7 s old and already stale, so the track
    // reappears.
    const Row rows[] = {
        {"a second later, the time moved on", [](NowPlayingItem &i) { i.receivedAt = 1001; i.elapsed = 11; }, false},
        {"the time a little off, as reads are", [](NowPlayingItem &i) { i.receivedAt = 1001; i.elapsed = 11.6; }, false},
        {"the same line again", [](NowPlayingItem &) {}, false},
        {"a seek forward", [](NowPlayingItem &i) { i.receivedAt = 1001; i.elapsed = 60; }, true},
        {"a seek back", [](NowPlayingItem &i) { i.receivedAt = 1001; i.elapsed = 2; }, true},
        {"paused", [](NowPlayingItem &i) { i.receivedAt = 1001; i.elapsed = 11; i.playing = false; }, true},
        {"another title", [](NowPlayingItem &i) { i.receivedAt = 1001; i.elapsed = 11; i.title = "Next"; }, true},
        {"another artist", [](NowPlayingItem &i) { i.receivedAt = 1001; i.elapsed = 11; i.artist = "Bob"; }, true},
        {"other artwork", [](NowPlayingItem &i) { i.receivedAt = 1001; i.elapsed = 11; i.artHash = 10; }, true},
        {"another player", [](NowPlayingItem &i) { i.receivedAt = 1001; i.elapsed = 11; i.bundle = "mpv"; }, true},
        {"a page address", [](NowPlayingItem &i) { i.receivedAt = 1001; i.elapsed = 11; i.url = "https://example.org/"; }, true},
        {"after the earlier line went stale", [](NowPlayingItem &i) { i.receivedAt = 1007; i.elapsed = 17; }, true},
    };
    for (const Row &row : rows) {
        // The changes edit the item in place, so each row needs its own copy of the earlier line.
        NowPlayingItem next = before;
        row.change(next);
        EXPECT_EQ(nowPlayingNews(before, next), row.news) << row.name;
    }

    NowPlayingItem paused = before;
    paused.playing = false;
    NowPlayingItem later = paused;
    // For a paused item the expected position stays at 10 s however much time passes. The 13 s set
    // below would match a playing track after 3 s, but here it counts as a seek.
    later.receivedAt = 1003;
    EXPECT_FALSE(nowPlayingNews(paused, later)) << "paused: the time stays put";
    later.elapsed = 13;
    EXPECT_TRUE(nowPlayingNews(paused, later)) << "paused, yet the time moved: a seek";
    EXPECT_TRUE(nowPlayingNews(std::nullopt, before)) << "a track appears";
    EXPECT_TRUE(nowPlayingNews(before, std::nullopt)) << "the track goes";
    EXPECT_FALSE(nowPlayingNews(std::nullopt, std::nullopt)) << "still nothing";
}
