// Texts from other programs are cut to the panel's limit wherever they enter: the cut itself, and
// each reader given a player that publishes megabytes (a 1 MB title, 5,000 names of 1,000 characters).
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "core/AppNames.h"
#include "core/BrowserScan.h"
#include "core/DesktopEntryText.h"
#include "core/NowPlayingLine.h"
#include "core/OutsideText.h"
#include "core/SpotifyReply.h"

using namespace velmora;

namespace {
const QString huge = QString(1'000'000, QLatin1Char('x'));
const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xB5"); // one character, two UTF-16 units

// The compact form has no line breaks, so the result can stand as a single line for
// parseNowPlayingLine.
QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}
} // namespace

TEST(OutsideText, CutAtTheLimitNeverInsideACharacter)
{
    // The expected length counts UTF-16 units. In "pair across the limit" the emoji's first half
    // is the last unit that fits, so the cut drops it and ends one short. "pairs up to the limit"
    // expects the full length, which holds only while kOutsideTextLimit is even; an odd limit
    // would split a pair there.
    struct Row {
        const char *name;
        QString text;
        qsizetype length;
    } rows[] = {
        {"short", QStringLiteral("Song"), 4},
        {"exactly the limit", QString(kOutsideTextLimit, QLatin1Char('a')), kOutsideTextLimit},
        {"one over", QString(kOutsideTextLimit + 1, QLatin1Char('a')), kOutsideTextLimit},
        {"pair across the limit", QString(kOutsideTextLimit - 1, QLatin1Char('a')) + emoji, kOutsideTextLimit - 1},
        {"pairs up to the limit", emoji.repeated(kOutsideTextLimit / 2 + 3), kOutsideTextLimit},
        {"megabytes", huge, kOutsideTextLimit},
    };
    for (const Row &row : rows) {
        const QString cut = capOutsideText(row.text);
        EXPECT_EQ(cut.size(), row.length) << row.name;
        // The cut text must be a plain prefix, with no ellipsis or other mark added.
        EXPECT_TRUE(row.text.startsWith(cut)) << row.name;
        EXPECT_FALSE(cut.back().isHighSurrogate()) << row.name;
    }
}

TEST(OutsideText, EveryReaderCutsWhatAPlayerPublishes)
{
    QStringList names;
    for (int i = 0; i < 5000; ++i)
        names << QString(1000, QLatin1Char('n'));
    // 5,000 names and 4,999 separators of two characters make 5,009,998 characters, so the limit
    // has to hold for the joined text and not just for single names.
    const QString artists = names.join(QStringLiteral(", "));

    const auto line = parseNowPlayingLine(json({{"title", huge}, {"artist", artists}, {"album", huge},
                                                {"bundle", huge}, {"parent", huge}, {"playing", 1}}),
                                          0);
    ASSERT_TRUE(line && line->item);
    for (const QString &text : {line->item->title, line->item->artist, line->item->album, line->item->bundle,
                                line->item->parent.value()})
        EXPECT_EQ(text.size(), kOutsideTextLimit);

    const QString longAddress = QStringLiteral("https://i.scdn.co/image/") + huge;
    // Joining with the parser's own separator keeps this reply in step with the format it reads.
    const PlayerState spotify = SpotifyReply::parse(
        QStringList{huge, huge, artists, huge, QStringLiteral("1000"), longAddress, QStringLiteral("playing"), QStringLiteral("0")}
            .join(SpotifyReply::separator));
    ASSERT_TRUE(spotify.isTrack());
    for (const QString &text : {spotify.track().id, spotify.track().name, spotify.track().artist, spotify.track().album})
        EXPECT_EQ(text.size(), kOutsideTextLimit);
    EXPECT_TRUE(spotify.track().artworkURLs.isEmpty()) << "a cut address would name another picture";

    // Character 31 separates the fields of a tab and character 30 ends its record. Both the page
    // address and the artwork address are over the limit.
    const QString scan = QStringLiteral("1") + QChar(31) + QStringLiteral("https://example.com/") + huge + QChar(31)
        + QString::fromUtf8(json({{"t", huge}, {"a", artists}, {"al", huge}, {"art", longAddress}})) + QChar(30);
    const BrowserResult tabs = BrowserScan::parse(MediaSource::chrome, scan);
    // Oversized fields must not cost the tab itself, and the checks below index the first track.
    ASSERT_EQ(tabs.tracks.size(), 1);
    EXPECT_EQ(tabs.tracks[0].name.size(), kOutsideTextLimit);
    EXPECT_EQ(tabs.tracks[0].artist.size(), kOutsideTextLimit);
    EXPECT_EQ(tabs.tracks[0].album.size(), kOutsideTextLimit);
    // Addresses are dropped whole where names are cut, and the track stays in the result without
    // them.
    EXPECT_TRUE(tabs.tracks[0].url.isEmpty());
    EXPECT_TRUE(tabs.tracks[0].artworkURLs.isEmpty());

    EXPECT_EQ(readDesktopEntryFields(QStringLiteral("[Desktop Entry]\nName=") + huge).name.size(), kOutsideTextLimit);
    EXPECT_EQ(cleanedAppName(huge).size(), kOutsideTextLimit);
    EXPECT_EQ(fallbackAppName(huge).size(), kOutsideTextLimit);
    // The text is cut first and loses its "org." afterwards, so four characters fewer than the
    // limit remain. Stripping before cutting would give the full limit.
    EXPECT_EQ(fallbackAppName(QStringLiteral("org.") + huge).size(), kOutsideTextLimit - 4);
}
