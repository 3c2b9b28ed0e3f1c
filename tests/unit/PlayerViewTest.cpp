// The player view: its layout table, clock, positions, the track and message states, the
// buttons' symbols and callbacks, hit-testing, stack mode and the statistics rows.
#include <QPointer>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "ViewInput.h"
#include "base/Clock.h"
#include "support/Wait.h"
#include "views/PlayerLayout.h"
#include "views/PlayerView.h"
#include "views/Unflipped.h"

using namespace velmora;

// Checks the pure layout function first, then the view that applies its rectangles. The table
// counts y from the bottom edge while widgets count from the top, so expected widget geometry
// passes through placeUnflipped. The fixture gives its tests a 480 by 144 view with a top inset of
// 32. Tests put the view into a state with show, showMessage, setMode or setRightSide, then read
// its child widgets directly or send them input and watch the callbacks. A track and a message
// exclude each other: the message state hides the playback controls, and position updates and
// seeks then do nothing.
TEST(PlayerLayout, FramesOfTheFourEightyByOneTwelveBody)
{
    PlayerLayoutInput in;
    in.width = 480;
    // The height includes the top inset: 144 - 32 leaves a body of 112. The strip at y 112 and the
    // buttons at 117 lie in the inset above it, as y grows upwards here.
    in.height = 144;
    in.topInset = 32;
    in.notchWidth = 180;
    in.rightSide = QStringLiteral("stats");
    in.hasTrack = true;
    in.openButtonSize = QSizeF(120, 28);
    const PlayerLayout l = playerLayout(in);
    struct Row {
        const char *view;
        QRectF actual, expected;
    } rows[] = {
        {"artwork", l.artwork, {14, 6, 100, 100}},
        {"gear", l.gear, {444, 117, 22, 22}},
        {"pill", l.pill, {418, 117, 22, 22}},
        {"like", l.like, {392, 117, 22, 22}},
        {"strip", l.strip, {12, 112, 130, 32}},
        {"stack scroll", l.stackScroll, {16, 6, 448, 102}},
        {"cpu", l.cpu, {348, 74, 118, 28}},
        {"ram", l.ram, {348, 42, 118, 28}},
        {"disk", l.disk, {348, 10, 118, 28}},
        {"apps", l.apps, {348, 8, 118, 96}},
        {"title", l.title, {126, 84, 210, 22}},
        {"subtitle", l.subtitle, {126, 63, 210, 17}},
        {"elapsed", l.elapsed, {126, 41, 40, 16}},
        {"remaining", l.remaining, {296, 41, 40, 16}},
        {"bar", l.bar, {172, 41, 118, 16}},
        {"play", l.play, {215, 9, 32, 30}},
        {"previous", l.prev, {163, 9, 32, 30}},
        {"next", l.next, {267, 9, 32, 30}},
        {"open", l.open, {171, 12, 120, 28}},
    };
    // EXPECT lets the loop go on after a mismatch, so one run lists all wrong frames, each with
    // its view name.
    for (const Row &r : rows)
        EXPECT_EQ(r.actual, r.expected) << r.view;
    // The text column starts at 126 and ends at 336, which leaves 12 before the right column at
    // 348.
    EXPECT_EQ(l.textWidth, 210);

    in.rightSide = QStringLiteral("none");
    in.hasTrack = false;
    const PlayerLayout none = playerLayout(in);
    // Without a right side the text runs on to 466, where the right column would have ended: 466 -
    // 126 = 340.
    EXPECT_EQ(none.textWidth, 340);
    // The top edge stays at 80 (63 + 17 before, 46 + 34 now), so the second line grows downwards
    // and the title keeps its place.
    EXPECT_EQ(none.subtitle, QRectF(126, 46, 340, 34)); // two lines for a message
    in.rightSide = QStringLiteral("apps");
    EXPECT_EQ(playerLayout(in).textWidth, 210);
}

TEST(PlayerView, Clock)
{
    // Fractions are cut off and not rounded, so 59.9 is still 0:59. Hours appear from 3600 on, and
    // minutes are then padded: 3723 is 3600 + 2 * 60 + 3, or 1:02:03. Negative, NaN and infinite
    // input all give 0:00.
    struct Row {
        double seconds;
        const char *text;
    } rows[] = {{59.9, "0:59"}, {60, "1:00"}, {187, "3:07"}, {3599, "59:59"}, {3600, "1:00:00"}, {3723, "1:02:03"},
                {-5, "0:00"}, {std::nan(""), "0:00"}, {std::numeric_limits<double>::infinity(), "0:00"}};
    for (const Row &r : rows)
        EXPECT_EQ(PlayerView::clock(r.seconds), QString::fromUtf8(r.text)) << r.seconds;
}

namespace {

// The duration of 200 is what the tests below calculate with: a position of 50 is a quarter of the
// bar and leaves 150 seconds, shown as -2:30.
Track song(const QString &id = QStringLiteral("spotify:track:abc"), MediaSource source = MediaSource::spotify)
{
    Track t;
    t.source = source;
    t.id = id;
    t.name = QStringLiteral("Song");
    t.artist = QStringLiteral("Artist");
    t.album = QStringLiteral("Album");
    t.duration = 200;
    t.position = 20;
    t.isPlaying = true;
    return t;
}

class PlayerViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = std::make_unique<PlayerView>(nullptr, clock);
        view->resize(480, 144);
        view->setTopInset(32);
    }
    // Declared before the view, so it is destroyed after it and stays valid for as long as the
    // view exists.
    ManualClock clock;
    std::unique_ptr<PlayerView> view;
};

} // namespace

TEST_F(PlayerViewFixture, StartsWithTheNothingPlayingMessage)
{
    EXPECT_FALSE(view->currentTrack());
    EXPECT_EQ(view->title->text(), QStringLiteral("Nothing playing"));
    EXPECT_EQ(view->subtitle->text(), QStringLiteral("Play something in Spotify"));
    EXPECT_TRUE(view->openButton->isHidden());
    EXPECT_TRUE(view->bar->isHidden());
    EXPECT_TRUE(view->playButton->isHidden());
    EXPECT_EQ(view->artwork->placeholder(), QStringLiteral("music.note"));
    EXPECT_EQ(view->artwork->placeholderSize(), 34);
    // Placed through the unflipped table: artwork 6 pt above the bottom.
    EXPECT_EQ(view->artwork->geometry(), QRect(14, 38, 100, 100));
    // Flipping turns y into 144 - y - height. The gear at 117 with a height of 22 ends up 5 below
    // the top edge.
    EXPECT_EQ(view->gearButton->geometry(), placeUnflipped({444, 117, 22, 22}, 144));
}

TEST_F(PlayerViewFixture, PositionsClampAndWaitForTheDrag)
{
    Track t = song();
    // The position lies beyond the duration of 200. It is held at the end, so the elapsed time
    // reads 3:20 and the remaining time does not go below zero.
    t.position = 250;
    view->show(t, QImage());
    EXPECT_EQ(view->elapsed->text(), QStringLiteral("3:20"));
    EXPECT_EQ(view->remaining->text(), QStringLiteral("-0:00"));
    EXPECT_DOUBLE_EQ(view->bar->fraction, 1);

    view->updatePosition(50);
    EXPECT_EQ(view->elapsed->text(), QStringLiteral("0:50"));
    EXPECT_EQ(view->remaining->text(), QStringLiteral("-2:30"));
    EXPECT_DOUBLE_EQ(view->bar->fraction, 0.25);

    // A press without a release leaves the bar in a drag. Positions that arrive meanwhile must not
    // move the bar or the times under the user's hand.
    test::mouse(view->bar, QEvent::MouseButtonPress, {10, 8});
    view->updatePosition(100); // ignored while dragging
    EXPECT_EQ(view->elapsed->text(), QStringLiteral("0:50"));
    EXPECT_DOUBLE_EQ(view->bar->fraction, 0.25);
    // Ends the drag, so that the next track can set the bar again.
    test::mouse(view->bar, QEvent::MouseButtonRelease, {10, 8});

    // A duration of zero must not reach a division: the fraction becomes 0 and not infinity or
    // NaN. The new id makes this a different track from the one before.
    t.duration = 0;
    t.id = QStringLiteral("spotify:track:other");
    view->show(t, QImage());
    EXPECT_DOUBLE_EQ(view->bar->fraction, 0);
    EXPECT_EQ(view->remaining->text(), QStringLiteral("-0:00"));

    view->showMessage(QStringLiteral("Nothing playing"), QStringLiteral("x"), std::nullopt);
    // If the position were applied, the label would read 0:10; it keeps the 0:00 of the message
    // state.
    view->updatePosition(10); // no track: nothing moves
    EXPECT_EQ(view->elapsed->text(), QStringLiteral("0:00"));
}

TEST_F(PlayerViewFixture, SeekReportsSecondsOnlyWithATrack)
{
    std::vector<double> seeks;
    view->onSeek = [&](double s) { seeks.push_back(s); };
    test::click(view->bar, {view->bar->width() / 2.0, 8}); // message shown: nothing
    EXPECT_TRUE(seeks.empty());
    view->show(song(), QImage());
    // The bar reports a fraction and the view turns it into seconds with the duration of the
    // track: 0.25 * 200 = 50.
    test::click(view->bar, {view->bar->width() / 4.0, 8});
    // Stops the test when no seek or more than one came, before the first element is read.
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_NEAR(seeks[0], 50, 1e-9);
}

TEST_F(PlayerViewFixture, SameTrackKeepsItsArtworkAndLayout)
{
    QImage cover(50, 50, QImage::Format_ARGB32);
    cover.fill(Qt::red);
    view->show(song(), cover);
    const int passes = view->layoutPasses();
    // The id is unchanged, so the empty image means no news and not a removed cover. The old
    // picture stays and the layout is not run again.
    view->show(song(), QImage());
    EXPECT_EQ(view->artwork->image(), cover);
    EXPECT_EQ(view->layoutPasses(), passes);

    // A new id drops the old cover even though no new one has arrived, so a song is not shown with
    // the picture of another.
    view->show(song(QStringLiteral("spotify:track:zzz")), QImage());
    EXPECT_TRUE(view->artwork->image().isNull());
    EXPECT_EQ(view->artwork->placeholder(), QStringLiteral("music.note"));
    EXPECT_GT(view->layoutPasses(), passes);

    view->show(song(QStringLiteral("7"), MediaSource::chrome), QImage());
    EXPECT_EQ(view->artwork->placeholder(), QStringLiteral("play.rectangle.fill"));
}

TEST_F(PlayerViewFixture, SubtitleAndLikeButtonPerSource)
{
    // Stands in for the lookup of application names. It knows one id and returns others unchanged,
    // so the VLC row below can pass only through this callback.
    view->appName = [](const QString &id) { return id == QLatin1String("org.videolan.vlc") ? QStringLiteral("VLC") : id; };
    // In these rows Spotify shows the artist, with the album if there is one, and no player name.
    // The other sources show the artist, or the album when the artist is empty, followed by the
    // player. With neither, the player name stands alone without a separator. The like button
    // needs a Spotify track id; an episode does not get one.
    struct Row {
        const char *name;
        MediaSource source;
        const char *id;
        const char *artist;
        const char *album;
        const char *subtitle;
        bool like;
    } rows[] = {
        {"spotify song", MediaSource::spotify, "spotify:track:1", "Artist", "Album", "Artist · Album", true},
        {"spotify episode", MediaSource::spotify, "spotify:episode:1", "Show", "", "Show", false},
        {"chrome tab without artist", MediaSource::chrome, "5", "", "Album", "Album · Chrome", false},
        {"safari tab", MediaSource::safari, "6", "Channel", "", "Channel · Safari", false},
        {"system player", MediaSource::system, "x", "Band", "", "Band · VLC", false},
        {"nothing but the player", MediaSource::chrome, "8", "", "", "Chrome", false},
    };
    for (const Row &r : rows) {
        Track t = song(QString::fromUtf8(r.id), r.source);
        t.artist = QString::fromUtf8(r.artist);
        t.album = QString::fromUtf8(r.album);
        // Set for all rows, but it shows up only in the system row. The browser rows take their
        // player name from the source.
        t.appID = QStringLiteral("org.videolan.vlc");
        view->show(t, QImage());
        EXPECT_EQ(view->subtitle->text(), QString::fromUtf8(r.subtitle)) << r.name;
        EXPECT_EQ(view->likeButton->isHidden(), !r.like) << r.name;
        // A track keeps its subtitle on one line; the message state allows two.
        EXPECT_EQ(view->subtitle->maxLines(), 1) << r.name;
    }
}

TEST_F(PlayerViewFixture, MessagesHideTheControlsAndCentreTheButton)
{
    // A track is shown first so that the controls are visible; otherwise the checks for hidden
    // widgets could pass without showMessage doing anything.
    view->show(song(), QImage());
    EXPECT_FALSE(view->playButton->isHidden());
    view->showMessage(QStringLiteral("Nothing playing"), QStringLiteral("Open Spotify and play something"), QStringLiteral("Open Spotify"));
    // The members point to different widget classes, and an initializer list needs one element
    // type, hence the casts.
    for (QWidget *w : {static_cast<QWidget *>(view->bar), static_cast<QWidget *>(view->elapsed), static_cast<QWidget *>(view->remaining),
                       static_cast<QWidget *>(view->playButton), static_cast<QWidget *>(view->prevButton),
                       static_cast<QWidget *>(view->nextButton), static_cast<QWidget *>(view->likeButton)})
        EXPECT_TRUE(w->isHidden());
    EXPECT_FALSE(view->openButton->isHidden());
    EXPECT_EQ(view->openButton->text(), QStringLiteral("Open Spotify"));
    const QRect open = view->openButton->geometry();
    EXPECT_NEAR(QRectF(open).center().x(), 231, 0.5); // centred on the text column (126 + 210 / 2)
    // QRect::bottom() is y + height - 1, so the extra 1 is needed to get the real gap of 12
    // between the button and the lower edge.
    EXPECT_EQ(144 - open.bottom() - 1, 12);
    EXPECT_EQ(view->subtitle->maxLines(), 2);
    EXPECT_EQ(view->subtitle->height(), 34);

    int opened = 0;
    view->onOpenSource = [&] { ++opened; };
    // The button shares onOpenSource with the clicks on artwork, title and subtitle.
    test::clickCentre(view->openButton);
    EXPECT_EQ(opened, 1);

    // Without a button text the button goes away again, although the view stays in the message
    // state.
    view->showMessage(QStringLiteral("Nothing playing"), QStringLiteral("Pick a song in Spotify"), std::nullopt);
    EXPECT_TRUE(view->openButton->isHidden());
}

TEST_F(PlayerViewFixture, ButtonsReportAndShowTheirState)
{
    // A playing Spotify track makes the play and like buttons visible, and it accounts for the
    // pause symbol checked further down.
    view->show(song(), QImage());
    QStringList log;
    view->onPlayPause = [&] { log << QStringLiteral("play"); };
    view->onNext = [&] { log << QStringLiteral("next"); };
    view->onPrevious = [&] { log << QStringLiteral("previous"); };
    view->onSettings = [&] { log << QStringLiteral("settings"); };
    view->onLike = [&] { log << QStringLiteral("like"); };
    view->onTogglePill = [&] { log << QStringLiteral("pill"); };
    // The buttons are clicked in a fixed order and each callback logs its own word, so a callback
    // wired to the wrong button shows up as a wrong place in the log.
    for (QWidget *b : {static_cast<QWidget *>(view->playButton), static_cast<QWidget *>(view->nextButton), static_cast<QWidget *>(view->prevButton),
                       static_cast<QWidget *>(view->gearButton), static_cast<QWidget *>(view->likeButton), static_cast<QWidget *>(view->pillButton)})
        test::clickCentre(b);
    EXPECT_EQ(log, QStringList({"play", "next", "previous", "settings", "like", "pill"}));

    EXPECT_EQ(view->playButton->symbol(), QStringLiteral("pause.fill"));
    view->setPlaying(false);
    EXPECT_EQ(view->playButton->symbol(), QStringLiteral("play.fill"));
    EXPECT_EQ(view->playButton->symbolSize(), 21);

    view->setLiked(true);
    EXPECT_EQ(view->likeButton->symbol(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(view->likeButton->toolTip(), QStringLiteral("In Liked Songs (click to remove)"));
    // An unknown state looks the same as not liked: the button offers to add the song.
    view->setLiked(std::nullopt);
    EXPECT_EQ(view->likeButton->symbol(), QStringLiteral("plus.circle"));
    EXPECT_EQ(view->likeButton->toolTip(), QStringLiteral("Add to Liked Songs"));

    view->setPillShown(false);
    EXPECT_EQ(view->pillButton->symbol(), QStringLiteral("eye.slash.fill"));
    EXPECT_DOUBLE_EQ(view->pillButton->alpha(), 0.6);
    EXPECT_EQ(view->pillButton->toolTip(), QStringLiteral("Song around the notch: hidden (click to show)"));
    view->setPillShown(true);
    EXPECT_EQ(view->pillButton->symbol(), QStringLiteral("eye.fill"));
    EXPECT_DOUBLE_EQ(view->pillButton->alpha(), 1);
}

TEST_F(PlayerViewFixture, ArtworkTitleAndSubtitleOpenThePlayerOnlyInPlayerMode)
{
    view->show(song(), QImage());
    int opened = 0;
    view->onOpenSource = [&] { ++opened; };
    // These points are in view coordinates with y downwards. The artwork covers y 38..138, the
    // title 38..60 and the subtitle 64..81, so 70, 50 and 72 fall inside them.
    EXPECT_TRUE(view->isOpenTarget({60, 70}));   // artwork
    EXPECT_TRUE(view->isOpenTarget({200, 50}));  // title
    EXPECT_TRUE(view->isOpenTarget({200, 72}));  // subtitle
    EXPECT_FALSE(view->isOpenTarget({400, 60})); // statistics

    // The click point is relative to the artwork itself, which dims to 0.7 as feedback and then
    // returns to full opacity.
    test::click(view->artwork, {50, 50});
    EXPECT_EQ(opened, 1);
    EXPECT_DOUBLE_EQ(view->artwork->alpha(), 0.7);
    // The return to full opacity needs a running event loop. The wait ends after 2000 ms at the
    // latest, and the check after it reports a timeout as a failure.
    test::spinUntil([&] { return view->artwork->alpha() == 1; }, 2000);
    EXPECT_DOUBLE_EQ(view->artwork->alpha(), 1);

    view->setMode(PanelMode::stack);
    EXPECT_TRUE(view->body->isHidden());
    EXPECT_FALSE(view->stackScroll->isHidden());
    // The same point opened the player a moment ago. In stack mode the artwork is hidden with the
    // body, and the hit test must follow.
    EXPECT_FALSE(view->isOpenTarget({60, 70}));
    test::click(view.get(), {60, 70});
    EXPECT_EQ(opened, 1);
    view->setMode(PanelMode::player);
    EXPECT_FALSE(view->body->isHidden());
    EXPECT_TRUE(view->stackScroll->isHidden());
}

TEST_F(PlayerViewFixture, StackAndStripAreWiredAndSized)
{
    QString chosen;
    int stacks = 0;
    view->onSelectPlayer = [&](const QString &id) { chosen = id; };
    view->onSelectStack = [&] { ++stacks; };
    // Two entries are the least that brings up the grid button clicked below. The callbacks are
    // set on the view, so this also proves that it passes on what the strip reports.
    view->strip->update({{QStringLiteral("spotify"), QImage(), QStringLiteral("Spotify"), true},
                         {QStringLiteral("chrome:1"), QImage(), QStringLiteral("Chrome"), false}},
                        QStringLiteral("spotify"));
    test::clickCentre(view->strip->appButtons[1]);
    test::clickCentre(view->strip->gridButton);
    EXPECT_EQ(chosen, QStringLiteral("chrome:1"));
    EXPECT_EQ(stacks, 1);

    view->setMode(PanelMode::stack);
    QList<Track> tracks;
    for (int i = 0; i < 3; ++i)
        tracks << song(QStringLiteral("spotify:track:%1").arg(i));
    view->stack->update(tracks, {});
    // The scroll area keeps its frame from the layout table however many rows there are; the rows
    // make the stack inside it taller.
    EXPECT_EQ(view->stackScroll->geometry(), placeUnflipped({16, 6, 448, 102}, 144));
    EXPECT_EQ(view->stack->height(), 138); // 3 rows of 46, more than the 102 visible
}

TEST_F(PlayerViewFixture, StatisticsRowsShowRoundedPercentagesAndTheDiskDetail)
{
    // The percentages are rounded, so 43.5 gives 44 and 43.4 gives 43. The disk sizes are cut off
    // instead: 412.56 and 994.66 read 412 and 994.
    view->show(SystemSnapshot{43.5, 43.4, 41.48, 412.56, 994.66});
    EXPECT_EQ(view->cpuRow->value(), QStringLiteral("44%"));
    EXPECT_EQ(view->ramRow->value(), QStringLiteral("43%"));
    EXPECT_EQ(view->diskRow->value(), QStringLiteral("41%"));
    EXPECT_EQ(view->diskRow->detail(), QStringLiteral("(412/994G)"));
    // The row keeps the exact share of 43.5 / 100 and not the rounded 44 of its label.
    EXPECT_DOUBLE_EQ(view->cpuRow->fraction, 0.435);
    EXPECT_EQ(view->cpuRow->name(), QStringLiteral("CPU"));
    EXPECT_EQ(view->diskRow->name(), QStringLiteral("HD"));
}

TEST_F(PlayerViewFixture, RightSideChoosesRowsLauncherOrNothing)
{
    view->setRightSide(QStringLiteral("apps"));
    EXPECT_TRUE(view->cpuRow->isHidden());
    EXPECT_FALSE(view->apps->isHidden());
    // The launcher takes the same column as the statistics rows, so the title keeps its 210; with
    // "none" the column is given up and the title widens to 340.
    EXPECT_EQ(view->title->width(), 210);
    view->setRightSide(QStringLiteral("none"));
    EXPECT_TRUE(view->apps->isHidden());
    EXPECT_TRUE(view->diskRow->isHidden());
    EXPECT_EQ(view->title->width(), 340);
    // Going back must show the rows again and also place them: y 74 with a height of 28 is 144 -
    // 74 - 28 = 42 from the top.
    view->setRightSide(QStringLiteral("stats"));
    EXPECT_FALSE(view->ramRow->isHidden());
    EXPECT_EQ(view->cpuRow->geometry(), placeUnflipped({348, 74, 118, 28}, 144));
}
