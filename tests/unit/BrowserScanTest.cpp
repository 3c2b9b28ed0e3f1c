// Tab scan replies into tracks: records, NOJS, the reassembled JSON, titles, artwork and artist.
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "core/BrowserScan.h"

using namespace velmora;

namespace {
// Character 31 stands between the fields of a record and character 30 ends it.
const QChar rs = QChar(30), us = QChar(31);

// The end mark is part of every record, the last included, so a reply with several tabs is plain
// concatenation.
QString record(const QString &id, const QString &url, const QString &json)
{
    return id + us + url + us + json + rs;
}

// Completes a page's answer with defaults for the keys the caller left out, so a row spells out
// only what it is about. A key that was given is kept whatever its type, which lets rows pass a
// number as the title.
QString page(QJsonObject fields)
{
    const QJsonObject base{{"t", "Song"}, {"a", ""}, {"al", ""}, {"art", ""}, {"yt", ""}, {"d", 0}, {"p", 0}, {"playing", true}};
    for (auto it = base.begin(); it != base.end(); ++it)
        if (!fields.contains(it.key()))
            fields.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact));
}

QString thumb(const char *id, const char *ending)
{
    return QLatin1String(BrowserScan::youtubeThumbnailHost) + QStringLiteral("/vi/") + QLatin1String(id) + QLatin1String(ending);
}
} // namespace

TEST(BrowserScanTest, YouTubeWatchPage)
{
    const QString url = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    const BrowserResult r = BrowserScan::parse(MediaSource::chrome, record(QStringLiteral("1234"), url, page({
        {"t", "(2) Never Gonna Give You Up"}, {"a", "Rick Astley"}, {"art", "/img/preview.jpg"},
        {"yt", "dQw4w9WgXcQ"}, {"d", 213.04}, {"p", 12.5}, {"playing", true}})));
    EXPECT_FALSE(r.problem.has_value());
    // An ASSERT, because the first track is read right after it.
    ASSERT_EQ(r.tracks.size(), 1);
    const Track &t = r.tracks[0];
    EXPECT_EQ(t.source, MediaSource::chrome);
    EXPECT_EQ(t.id, QStringLiteral("1234"));
    EXPECT_EQ(t.playerID(), QStringLiteral("chrome:1234"));
    EXPECT_EQ(t.name, QStringLiteral("Never Gonna Give You Up"));
    EXPECT_EQ(t.artist, QStringLiteral("Rick Astley"));
    EXPECT_EQ(t.url, url);
    EXPECT_DOUBLE_EQ(t.duration, 213.04);
    EXPECT_DOUBLE_EQ(t.position, 12.5);
    EXPECT_TRUE(t.isPlaying);
    EXPECT_EQ(t.artworkURLs, (QList<QUrl>{QUrl(QStringLiteral("https://www.youtube.com/img/preview.jpg")),
                                          QUrl(thumb("dQw4w9WgXcQ", "/hq720.jpg")), QUrl(thumb("dQw4w9WgXcQ", "/mqdefault.jpg"))}));
}

TEST(BrowserScanTest, RecordRules)
{
    struct Row {
        const char *name;
        QString reply;
        QStringList titles;   // of the tracks, in order
        QStringList artists;
    };
    const QString u = QStringLiteral("https://www.radio.test/live");
    const Row rows[] = {
        {"no media in any tab", QString(), {}, {}},
        {"counter removed", record("1", u, page({{"t", "(2) My Song"}})), {"My Song"}, {"radio.test"}},
        {"only a leading counter", record("1", u, page({{"t", "Song (2)"}})), {"Song (2)"}, {"radio.test"}},
        {"title only a counter", record("1", u, page({{"t", "(12) "}})), {}, {}},
        {"title not text", record("1", u, page({{"t", 5}})), {}, {}},
        {"host fallback without www", record("1", u, page({{"a", ""}})), {"Song"}, {"radio.test"}},
        {"host kept without www", record("1", "https://music.test/x", page({})), {"Song"}, {"music.test"}},
        {"no host: empty artist", record("1", "about:blank", page({})), {"Song"}, {""}},
        {"answer not JSON", record("1", u, "{oops"), {}, {}},
        {"answer not an object", record("1", u, "[1,2]"), {}, {}},
        {"two fields only", QStringLiteral("1") + us + u + rs, {}, {}},
        {"bad record keeps the others",
         record("1", u, "nope") + record("2", u, page({{"t", "Two"}})) + record("3", u, page({{"t", "Three"}})),
         {"Two", "Three"}, {"radio.test", "radio.test"}},
        {"character 31 inside the JSON", record("1", u, page({{"t", QStringLiteral("A") + us + QStringLiteral("B")}})),
         {QStringLiteral("A") + us + QStringLiteral("B")}, {"radio.test"}},
    };
    for (const Row &row : rows) {
        const BrowserResult r = BrowserScan::parse(MediaSource::safari, row.reply);
        // Bad records are passed over silently: the problem field stays empty even when nothing in
        // the reply could be read.
        EXPECT_FALSE(r.problem.has_value()) << row.name;
        QStringList titles, artists;
        for (const Track &t : r.tracks)
            titles << t.name, artists << t.artist;
        EXPECT_EQ(titles, row.titles) << row.name;
        EXPECT_EQ(artists, row.artists) << row.name;
    }
}

TEST(BrowserScanTest, FieldsThatAreMissingOrOfTheWrongKind)
{
    // Values of the wrong type count as absent and do not cost the track. The artist 7 gives way
    // to the host "a.test", "long" and null become 0, and the text "yes" is not taken for true.
    // The id is the tab's address here, since it is whatever the first field holds.
    const BrowserResult r = BrowserScan::parse(MediaSource::safari, record(
        "https://a.test/p", "https://a.test/p",
        QStringLiteral(R"({"t":"Song","a":7,"al":null,"art":"","yt":"","d":"long","p":null,"playing":"yes"})")));
    ASSERT_EQ(r.tracks.size(), 1);
    const Track &t = r.tracks[0];
    EXPECT_EQ(t.source, MediaSource::safari);
    EXPECT_EQ(t.id, QStringLiteral("https://a.test/p"));
    EXPECT_EQ(t.artist, QStringLiteral("a.test"));
    EXPECT_EQ(t.album, QString());
    EXPECT_TRUE(t.artworkURLs.isEmpty());
    EXPECT_EQ(t.duration, 0);
    EXPECT_EQ(t.position, 0);
    EXPECT_FALSE(t.isPlaying);
    // A scan reply carries neither an application id nor an artwork hash, so both keep their empty
    // values.
    EXPECT_TRUE(t.appID.isEmpty());
    EXPECT_EQ(t.artHash, 0);
}

TEST(BrowserScanTest, Artwork)
{
    struct Row { const char *name; QString url; QString art; QString yt; QStringList expected; };
    // "img/c.png" replaces the last path part of "/dir/page", giving "/dir/img/c.png". Art that
    // cannot be parsed, or is relative with no tab address to resolve it against, is left out by
    // itself: thumbnails are still offered, and the track stays even with no artwork at all.
    const Row rows[] = {
        {"absolute", "https://a.test/watch", "https://cdn.test/c.png", "", {"https://cdn.test/c.png"}},
        {"relative to the tab", "https://a.test/dir/page", "img/c.png", "", {"https://a.test/dir/img/c.png"}},
        {"unparsable art is skipped", "https://a.test/x", "http://bad host/%zz", "abc",
         {thumb("abc", "/hq720.jpg"), thumb("abc", "/mqdefault.jpg")}},
        {"relative art without a tab URL", "", "img/c.png", "", {}},
        {"thumbnails only", "https://a.test/x", "", "abc-_1", {thumb("abc-_1", "/hq720.jpg"), thumb("abc-_1", "/mqdefault.jpg")}},
    };
    for (const Row &row : rows) {
        const BrowserResult r = BrowserScan::parse(MediaSource::chrome, record("1", row.url, page({{"art", row.art}, {"yt", row.yt}})));
        ASSERT_EQ(r.tracks.size(), 1) << row.name;
        QStringList got;
        for (const QUrl &url : r.tracks[0].artworkURLs)
            got << url.toString();
        EXPECT_EQ(got, row.expected) << row.name;
    }
}

TEST(BrowserScanTest, ProblemsOfTheBrowser)
{
    // NOJS is the whole reply, not a record, and turns into a player state with no tracks.
    EXPECT_EQ(BrowserScan::parse(MediaSource::chrome, QStringLiteral("NOJS")),
              (BrowserResult{{}, PlayerState::needsBrowserJS(MediaSource::chrome)}));
    // Both -1743 and -1744 become notAllowed for the browser that was asked. The codes 0 and -600
    // below give a plain empty result, with no tracks and no problem.
    EXPECT_EQ(BrowserScan::fromFailure(MediaSource::safari, -1743), (BrowserResult{{}, PlayerState::notAllowed(MediaSource::safari)}));
    EXPECT_EQ(BrowserScan::fromFailure(MediaSource::chrome, -1744), (BrowserResult{{}, PlayerState::notAllowed(MediaSource::chrome)}));
    EXPECT_EQ(BrowserScan::fromFailure(MediaSource::chrome, 0), BrowserResult{});
    EXPECT_EQ(BrowserScan::fromFailure(MediaSource::chrome, -600), BrowserResult{});
}
