// The media model: raw values, player identities and the equality rules the merge relies on.
#include <gtest/gtest.h>

#include "core/Media.h"

using namespace velmora;

namespace {
// Pins the value rules of the media model: which raw strings name a source, how a track names its
// player, when tracks and player states are equal, and how artwork is cut to a square. The track
// tests build their input with one helper that fills only the source, id, app and a fixed name, so
// the remaining fields keep their defaults and two samples differ only where a test makes them.
// Most cases are tables whose failure message carries the row's name or raw value.
Track sample(MediaSource source, QString id, QString appID = {})
{
    Track t;
    t.source = source;
    t.id = std::move(id);
    t.appID = std::move(appID);
    t.name = QStringLiteral("Song");
    return t;
}
} // namespace

TEST(MediaSourceTest, ParsesOnlyTheFourExactRawValues)
{
    // An empty expected value means the string must be refused: matching is exact, so a capital
    // letter or a trailing space is enough to fail.
    struct Row { const char *raw; std::optional<MediaSource> expected; };
    const Row rows[] = {
        {"spotify", MediaSource::spotify}, {"chrome", MediaSource::chrome}, {"safari", MediaSource::safari},
        {"system", MediaSource::system},   {"Chrome", std::nullopt},        {"", std::nullopt},
        {"system ", std::nullopt},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(mediaSourceFromRaw(QString::fromLatin1(row.raw)), row.expected) << row.raw;
        // The reverse mapping is checked for accepted strings only, since a refused one has no
        // source to turn back.
        if (row.expected) {
            EXPECT_EQ(rawValue(*row.expected), QString::fromLatin1(row.raw));
        }
    }
}

TEST(TrackTest, PlayerIdNamesTheOwningPlayer)
{
    struct Row { const char *name; Track track; const char *playerID; };
    // Tabs are told apart by their id, but system tracks by appID: the two com.apple.Music rows
    // have different ids and still give one player, so a song change does not look like a new
    // player.
    const Row rows[] = {
        {"spotify ignores id", sample(MediaSource::spotify, QStringLiteral("spotify:track:abc")), "spotify"},
        {"chrome tab id", sample(MediaSource::chrome, QStringLiteral("1234")), "chrome:1234"},
        {"safari url", sample(MediaSource::safari, QStringLiteral("https://x.org/a?b=1")), "safari:https://x.org/a?b=1"},
        {"system app", sample(MediaSource::system, QStringLiteral("com.apple.Music|A|B"), QStringLiteral("com.apple.Music")),
         "system:com.apple.Music"},
        {"system other song, same app",
         sample(MediaSource::system, QStringLiteral("com.apple.Music|C|D"), QStringLiteral("com.apple.Music")),
         "system:com.apple.Music"},
        {"system without app", sample(MediaSource::system, QStringLiteral("|A|B")), "system:"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.track.playerID(), QString::fromLatin1(row.playerID)) << row.name;

    EXPECT_EQ(sample(MediaSource::chrome, QStringLiteral("7")).key(), QStringLiteral("chrome:7"));
}

TEST(TrackTest, EqualityIsMemberwise)
{
    const Track a = sample(MediaSource::spotify, QStringLiteral("x"));
    Track b = a;
    EXPECT_EQ(a, b);
    b.position = 1.5;
    EXPECT_NE(a, b);
    // Undo the position change, so that the artwork alone has to make the two differ.
    b = a;
    b.artworkURLs = {QUrl(QStringLiteral("https://a/1.jpg"))};
    EXPECT_NE(a, b);

    EXPECT_EQ(PlayerState::playing(a), PlayerState::playing(a));
    Track moved = a;
    moved.position = 2;
    EXPECT_NE(PlayerState::playing(a), PlayerState::playing(moved));
}

TEST(PlayerStateTest, CasesCompareByCaseAndPayload)
{
    EXPECT_EQ(PlayerState::notAllowed(MediaSource::chrome), PlayerState::notAllowed(MediaSource::chrome));
    EXPECT_NE(PlayerState::notAllowed(MediaSource::chrome), PlayerState::notAllowed(MediaSource::safari));
    // Same payload, different case: comparing the source alone would call these equal.
    EXPECT_NE(PlayerState::notAllowed(MediaSource::chrome), PlayerState::needsBrowserJS(MediaSource::chrome));
    EXPECT_EQ(PlayerState::notRunning(), PlayerState::notRunning());
    EXPECT_NE(PlayerState::notRunning(), PlayerState::nothingPlaying());
}

#include "core/SquareImage.h"

TEST(SquareImageTest, CropsTheCentreOfTheLongSide)
{
    // 640 - 360 leaves 280 columns to drop, 140 on each side, so the square covers columns 140 to
    // 499.
    QImage wide(640, 360, QImage::Format_RGB32);
    wide.fill(Qt::black);
    for (int y = 0; y < 360; ++y)
        wide.setPixel(140, y, qRgb(255, 0, 0)); // first column of the centre square
    const QImage square = squareImage(wide);
    EXPECT_EQ(square.size(), QSize(360, 360));
    EXPECT_EQ(square.pixel(0, 10), qRgb(255, 0, 0)) << "the crop starts at x = 140";
    // Together with the red pixel at 0 this fixes the offset exactly: a crop starting at 139 would
    // put the red column here, and one starting at 141 would lose it.
    EXPECT_EQ(square.pixel(1, 10), qRgb(0, 0, 0));

    QImage tall(100, 300, QImage::Format_RGB32);
    // Only the size is checked, as this image's pixels are never filled.
    EXPECT_EQ(squareImage(tall).size(), QSize(100, 100));

    QImage nearlySquare(300, 301, QImage::Format_RGB32);
    EXPECT_EQ(squareImage(nearlySquare).size(), QSize(300, 301)) << "sides within one point are left alone";
    EXPECT_TRUE(squareImage(QImage()).isNull());
}
