// The media stack: rows per track (rebuilt only when their number changes), their texts, badge
// and buttons, placement from the top, and which click reports what.
#include <QPointer>
#include <gtest/gtest.h>

#include "ViewInput.h"
#include "views/MediaStackView.h"

using namespace velmora;

namespace {

// Exercises the media stack as a widget without real players: tracks go in through update(), and
// the tests read the resulting rows or click on them. Names, icons and badges come from callbacks
// the test supplies, and clicks come back through others, so each test decides what the view can
// look up and records what it reports. Rows follow the order of the track list, and their geometry
// is checked in pixels against the width given by resize().
Track track(MediaSource source, const QString &id, const QString &artist, bool playing = true, const QString &app = {})
{
    Track t;
    t.source = source;
    t.id = id;
    t.name = QStringLiteral("Song ") + id;
    t.artist = artist;
    t.isPlaying = playing;
    t.appID = app;
    return t;
}

// One solid colour, so that reading a single pixel is enough to tell which image a row shows.
QImage filled(Qt::GlobalColor c)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(c);
    return image;
}

} // namespace

TEST(MediaStackView, RowsShowTheirTracks)
{
    MediaStackView stack;
    stack.resize(448, 200);
    stack.appName = [](const QString &id) { return id == QLatin1String("org.videolan.vlc") ? QStringLiteral("VLC") : id; };
    // Answers for Chrome's bundle alone, so the Spotify and VLC rows are expected to have no
    // badge.
    stack.appIcon = [](const QString &bundle) { return bundle == QLatin1String("com.google.Chrome") ? filled(Qt::blue) : QImage(); };
    stack.badgeFor = [](const Track &t) { return t.id == QLatin1String("site") ? filled(Qt::green) : QImage(); };
    // Each track varies one thing: paused, no artist (the source stands alone, with no separator),
    // a site badge, and a system app whose name comes from appName.
    const QList<Track> tracks = {
        track(MediaSource::spotify, QStringLiteral("spotify:track:1"), QStringLiteral("Artist"), false),
        track(MediaSource::chrome, QStringLiteral("tab"), QString()),
        track(MediaSource::chrome, QStringLiteral("site"), QStringLiteral("Channel")),
        track(MediaSource::system, QStringLiteral("x"), QStringLiteral("Band"), true, QStringLiteral("org.videolan.vlc")),
    };
    const QImage art = filled(Qt::yellow);
    // Artwork is looked up by the track's key(), and only the first track has an entry.
    stack.update(tracks, {{tracks[0].key(), art}});
    // Must stop the test on failure, because the loop below indexes four rows.
    ASSERT_EQ(stack.rows.size(), 4);

    struct Row {
        const char *sub;
        const char *play;
        bool hasArt;
        QColor badge; // invalid: none
    } expected[] = {
        {"Artist · Spotify", "play.fill", true, QColor()},
        {"Chrome", "pause.fill", false, QColor(Qt::blue)},
        {"Channel · Chrome", "pause.fill", false, QColor(Qt::green)}, // the site icon wins
        {"Band · VLC", "pause.fill", false, QColor()},
    };
    for (int i = 0; i < 4; ++i) {
        const MediaStackView::Row *row = stack.rows[i];
        EXPECT_EQ(row->title(), tracks[i].name);
        EXPECT_EQ(row->sub(), QString::fromUtf8(expected[i].sub)) << i;
        EXPECT_EQ(row->play->symbol(), QString::fromUtf8(expected[i].play)) << i;
        EXPECT_EQ(!row->art().isNull(), expected[i].hasArt) << i;
        // A missing badge becomes an invalid QColor, which matches the table's empty entry and
        // avoids reading a pixel from a null image.
        EXPECT_EQ(row->badge().isNull() ? QColor() : QColor(row->badge().pixel(0, 0)), expected[i].badge) << i;
        EXPECT_EQ(row->dividerShown(), i != 3) << i; // only the last row has no divider
        EXPECT_EQ(row->geometry(), QRect(0, 46 * i, 448, 46));
    }
    EXPECT_EQ(stack.rows[0]->next->symbol(), QStringLiteral("forward.fill"));
    // Worked from the right edge of 448: next spans 420 to 448, a gap of 4, play spans 386 to 416,
    // another gap of 4, and the opening area ends at 382. Both buttons are centred in height, (46
    // - 26) / 2 = 10.
    EXPECT_EQ(stack.rows[0]->play->geometry(), QRect(386, 10, 30, 26));
    EXPECT_EQ(stack.rows[0]->next->geometry(), QRect(420, 10, 28, 26));
    EXPECT_EQ(stack.rows[0]->openArea(), QRect(0, 0, 382, 46));
}

TEST(MediaStackView, RowsAreRefilledInPlaceUntilTheirNumberChanges)
{
    MediaStackView stack;
    stack.resize(300, 200);
    int rebuilt = 0;
    stack.onRowsChanged = [&] { ++rebuilt; };
    QList<Track> tracks = {track(MediaSource::spotify, QStringLiteral("a"), {}), track(MediaSource::safari, QStringLiteral("b"), {})};
    stack.update(tracks, {});
    EXPECT_EQ(rebuilt, 1);
    // QPointer turns null when its row is destroyed, so a new row allocated at an old address
    // cannot be mistaken for a surviving one.
    const QList<QPointer<MediaStackView::Row>> first(stack.rows.cbegin(), stack.rows.cend());

    // The count stays at two, so the same widgets must take over each other's track; the divider
    // belongs to the position, not to the track.
    std::swap(tracks[0], tracks[1]);
    stack.update(tracks, {});
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(stack.rows[0], first[0].data());
    EXPECT_EQ(stack.rows[0]->title(), QStringLiteral("Song b"));
    EXPECT_TRUE(stack.rows[0]->dividerShown());
    EXPECT_FALSE(stack.rows[1]->dividerShown());

    tracks.append(track(MediaSource::chrome, QStringLiteral("c"), {}));
    stack.update(tracks, {});
    EXPECT_EQ(rebuilt, 2);
    ASSERT_EQ(stack.rows.size(), 3);
    for (auto *row : stack.rows)
        EXPECT_FALSE(first.contains(QPointer<MediaStackView::Row>(row)));
}

TEST(MediaStackView, ClicksOpenOrControlTheRowsTrack)
{
    MediaStackView stack;
    stack.resize(300, 200);
    const QList<Track> tracks = {track(MediaSource::spotify, QStringLiteral("a"), {}), track(MediaSource::safari, QStringLiteral("b"), {})};
    stack.update(tracks, {});
    QStringList log;
    // The callbacks are set after update() has built the rows, so they have to be looked up when
    // the click happens.
    stack.onOpen = [&](const Track &t) { log << QStringLiteral("open ") + t.id; };
    stack.onPlayPause = [&](const Track &t) { log << QStringLiteral("play ") + t.id; };
    stack.onNext = [&](const Track &t) { log << QStringLiteral("next ") + t.id; };

    test::click(stack.rows[1], QPointF(80, 14)); // the title of the second row
    test::clickCentre(stack.rows[0]->play);
    test::clickCentre(stack.rows[1]->next);
    // Two rows of 46 end at y = 92, so 150 falls in the empty part of the stack.
    test::click(&stack, QPointF(100, 150)); // below the rows: nothing
    // The exact list also shows that a click on a button does not open the track as well.
    EXPECT_EQ(log, QStringList({QStringLiteral("open b"), QStringLiteral("play a"), QStringLiteral("next b")}));
}
