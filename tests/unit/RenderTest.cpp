// The controller's rendering, offscreen: the message of every state without a track, the shown
// position, artwork with its tint and pill thumbnail (and a late image of an older track dropped),
// the sound bars, the right side, and less motion.
// With VELMORA_GALLERY_DIR set, the rendered panel states are also written there as PNGs.
#include "RenderFixture.h"
#include "ViewInput.h"

using namespace velmora;
using namespace velmora::test;

// The rows share one panel and differ in state and in the YouTube setting. A button or text left
// over from an earlier row would therefore show up as a failure in a later one.
TEST_F(Render, EveryStateWithoutATrackSaysWhyInItsOwnWords)
{
    const QString arrow = QStringLiteral("System Settings → Privacy & Security → Automation → Velmora → ");
    struct Row {
        const char *name;
        PlayerState state;
        bool youtubeSafari;
        QString title, detail;
        // Empty means the button has to be hidden; only the two "not running" rows expect one.
        std::optional<QString> button;
    } rows[] = {
        {"not allowed, Chrome", PlayerState::notAllowed(MediaSource::chrome), false, "Velmora needs permission", arrow + "Google Chrome", {}},
        {"not allowed, Spotify", PlayerState::notAllowed(MediaSource::spotify), false, "Velmora needs permission", arrow + "Spotify", {}},
        {"not allowed, system", PlayerState::notAllowed(MediaSource::system), false, "Velmora needs permission", arrow + "Safari", {}},
        {"scripts blocked, Chrome", PlayerState::needsBrowserJS(MediaSource::chrome), false, "YouTube found, scripts blocked",
         "In Chrome: View → Developer → Allow JavaScript from Apple Events", {}},
        {"scripts blocked, Safari", PlayerState::needsBrowserJS(MediaSource::safari), false, "YouTube found, scripts blocked",
         "In Safari: Develop → Allow JavaScript from Apple Events", {}},
        {"not running, YouTube on", PlayerState::notRunning(), true, "Nothing playing",
         "Open Spotify or a YouTube tab and play something", "Open Spotify"},
        {"nothing playing", PlayerState::nothingPlaying(), false, "Nothing playing", "Pick a song in Spotify", {}},
        {"nothing playing, YouTube on", PlayerState::nothingPlaying(), true, "Nothing playing",
         "Pick a song in Spotify or play a YouTube tab", {}},
        {"not running", PlayerState::notRunning(), false, "Nothing playing", "Open Spotify and play something", "Open Spotify"},
    };
    for (const Row &row : rows) {
        // The setting is changed before the state is shown because it alters the wording: for
        // "nothing playing" the detail is "Pick a song in Spotify" with it off, and gains "or play
        // a YouTube tab" with it on.
        settings().set(Settings::youtubeSafari, row.youtubeSafari);
        show(PlayerState::playing(song("1"))); // every message replaces a shown track
        show(row.state);
        PlayerView &p = *app->panel.player();
        EXPECT_EQ(p.title->text(), row.title) << row.name;
        EXPECT_EQ(p.subtitle->text(), row.detail) << row.name;
        EXPECT_EQ(!p.openButton->isHidden(), row.button.has_value()) << row.name;
        // The text is compared only when a button is expected; what a hidden button says is left
        // open.
        if (row.button) {
            EXPECT_EQ(p.openButton->text(), *row.button) << row.name;
        }
        EXPECT_TRUE(p.bar->isHidden() && p.playButton->isHidden()) << row.name << ": no progress bar or playback";
        EXPECT_FALSE(p.currentTrack()) << row.name;
    }
    // The panel still holds the last row here, so the picture is of the "not running" message with
    // its button.
    writeToGallery(QStringLiteral("message"));
}

// The song is read at 100 of 101 seconds. Three seconds later the plain sum would be 103, so the
// shown time has to stop at 101, which is 1:41.
TEST_F(Render, PositionIsExtrapolatedWhilePlayingButNeverPastTheEnd)
{
    Track t = song("1");
    t.duration = 101;
    t.position = 100;
    show(PlayerState::playing(t));
    clock.advance(3);
    // Rendering without a poll is the point: a poll would deliver the position as newly read at
    // the advanced time, and nothing would be left to extrapolate.
    app->presenter.render();
    EXPECT_EQ(app->panel.player()->elapsed->text(), QStringLiteral("1:41"));

    t.isPlaying = false;
    show(PlayerState::playing(t));
    EXPECT_EQ(app->panel.player()->elapsed->text(), QStringLiteral("1:40")) << "paused: the position as read";
}

TEST_F(Render, CachedArtworkShowsWithItsTintAndThumbnailInTheSameRender)
{
    const QImage cover = twoColours(QColor(220, 90, 30), QColor(40, 90, 200));
    // directImage answers at once, without a download, which is what lets the image, thumbnail and
    // tint be checked straight after show(). The cover is captured by value because the function
    // stays in the services after this test's locals are gone.
    services.art->directImage = [cover](const Track &t) -> std::optional<QImage> {
        if (t.id.endsWith(QLatin1String(":lit")))
            return cover;
        return std::nullopt;
    };
    show(PlayerState::playing(song("lit")));
    EXPECT_FALSE(app->panel.player()->artwork->image().isNull());
    EXPECT_FALSE(app->panel.pill()->thumb->image().isNull());
    // The expected tint is computed from the same key and cover through the artwork cache, so the
    // check is that the root view uses this track's colours, not which colours those are.
    const ColorPair colours = services.art->colors(song("lit").key(), cover);
    EXPECT_EQ(app->panel.root()->tintColors(), tintStops(colours));
    EXPECT_TRUE(app->panel.pill()->wave->isPlaying());
    writeToGallery(QStringLiteral("player"));

    // Nothing playing: the bars sink to rest and the tint returns to the grey gradient.
    show(PlayerState::nothingPlaying());
    // isPlaying() has to change with the state at once, while isAnimating() stays true until the
    // bars have come to rest.
    EXPECT_FALSE(app->panel.pill()->wave->isPlaying());
    EXPECT_TRUE(app->panel.pill()->wave->isAnimating()) << "sinking, not snapped to rest";
    EXPECT_EQ(app->panel.root()->tintColors(), tintStops(std::nullopt));
}

// The cover is given as a data URL, so it takes the loading path and needs the event loop. That
// leaves time to show another track between the request and its answer.
TEST_F(Render, LateArtworkOfATrackNoLongerShownIsDropped)
{
    Track slow = song("slow");
    slow.artworkURLs = {dataUrl(twoColours(Qt::red, Qt::red))};
    show(PlayerState::playing(slow));
    EXPECT_TRUE(app->panel.player()->artwork->image().isNull()) << "still loading: the placeholder";
    EXPECT_TRUE(app->panel.pill()->thumb->image().isNull());
    EXPECT_EQ(app->panel.root()->tintColors(), tintStops(std::nullopt));

    // This song has no artwork of its own, so any image or tint seen from here on could only have
    // come from the slow one.
    show(PlayerState::playing(song("next")));
    // The wait is on the old track's key: the download has to end, not be cut short by the test.
    // The further 20 ms let an answer still queued reach the panel, since otherwise the checks
    // below could pass too early.
    ASSERT_TRUE(test::spinUntil([&] { return !services.art->isLoading(slow.key()); }));
    test::spinFor(20);
    EXPECT_TRUE(app->panel.player()->artwork->image().isNull());
    EXPECT_TRUE(app->panel.pill()->thumb->image().isNull());
    EXPECT_EQ(app->panel.root()->tintColors(), tintStops(std::nullopt));
    EXPECT_EQ(app->panel.player()->title->text(), QStringLiteral("Song next"));

    // The same download for the track still shown arrives and is used.
    Track later = song("later");
    later.artworkURLs = {dataUrl(twoColours(Qt::blue, Qt::blue))};
    show(PlayerState::playing(later));
    // Once the thumbnail is there, the artwork and the tint are checked without another wait, so
    // all three have to change in the same update.
    ASSERT_TRUE(test::spinUntil([&] { return !app->panel.pill()->thumb->image().isNull(); }));
    EXPECT_FALSE(app->panel.player()->artwork->image().isNull());
    EXPECT_NE(app->panel.root()->tintColors(), tintStops(std::nullopt));
}

// Each setting is checked right after set(), with no poll or render in between: the panel has to
// react to the change itself.
TEST_F(Render, RightSideAndPillFollowThePreferences)
{
    settings().set(Settings::rightSide, QStringLiteral("apps"));
    // Two of the names have further dots before ".desktop", as in python3.11.desktop. The paths
    // have to come back unchanged and each has to get a button, and the test does not create the
    // files.
    const QStringList picked{QStringLiteral("/usr/share/applications/mpv.desktop"),
                             QStringLiteral("/usr/share/applications/vim.desktop"),
                             QStringLiteral("/usr/share/applications/display-im6.q16.desktop"),
                             QStringLiteral("/usr/share/applications/python3.11.desktop")};
    settings().set(Settings::apps, picked);
    settings().set(Settings::showPill, false);
    EXPECT_EQ(app->panel.player()->pillButton->symbol(), QStringLiteral("eye.slash.fill"));
    EXPECT_TRUE(app->panel.player()->cpuRow->isHidden());
    EXPECT_FALSE(app->panel.player()->apps->isHidden());
    EXPECT_EQ(app->panel.player()->apps->paths, picked);
    EXPECT_EQ(app->panel.player()->apps->buttons.size(), picked.size());
    // The cover serves the gallery picture; no check in this test depends on it.
    const QImage cover = twoColours(QColor(40, 160, 150), QColor(230, 200, 60));
    services.art->directImage = [cover](const Track &) { return std::optional<QImage>(cover); };
    show(PlayerState::playing(song("1")));
    writeToGallery(QStringLiteral("apps"));

    // The switch back checks that the two contents exclude each other in both directions.
    settings().set(Settings::rightSide, QStringLiteral("stats"));
    EXPECT_FALSE(app->panel.player()->cpuRow->isHidden());
    EXPECT_TRUE(app->panel.player()->apps->isHidden());
}

// The test follows one cycle of closed, open and closed again. The pill's bars and the long title
// take turns: whichever is out of sight has to stop its timer.
TEST_F(Render, AnimationsNobodyCanSeeDoNotTick)
{
    Track t = song("1");
    // A title that fits would never scroll, and the checks that it stands still would then prove
    // nothing.
    t.name = QStringLiteral("A title far too long to fit the open panel, so it has to scroll sideways");
    show(PlayerState::playing(t));
    ASSERT_TRUE(app->panel.panel()->isVisible()) << "the pill shows the track";
    EXPECT_TRUE(app->panel.pill()->wave->isTicking());
    EXPECT_FALSE(app->panel.player()->title->isTicking()) << "closed: the title is nowhere to be seen";

    app->panel.expand();
    // Opening and closing take time, so both changes are waited for instead of being checked at
    // once.
    EXPECT_TRUE(test::spinUntil([&] { return app->panel.player()->title->isTicking(); }));
    EXPECT_TRUE(test::spinUntil([&] { return !app->panel.pill()->wave->isTicking(); })) << "open: the pill is covered";

    app->panel.collapse();
    EXPECT_TRUE(test::spinUntil([&] { return !app->panel.player()->title->isTicking(); }));
    EXPECT_TRUE(app->panel.pill()->wave->isTicking());
}

// Each step compares the frame directly after the call, before the event loop runs. A slide would
// still be at its start then, so equality with the final frame proves a jump.
TEST_F(Render, WithLessMotionThePanelOpensAndClosesWithoutSlidingAndNothingMoves)
{
    Track t = song("1");
    t.name = QStringLiteral("A title far too long to fit the open panel, so it would scroll sideways");
    show(PlayerState::playing(t));
    // KDE's factor alone is set and the other sources stay silent, which is enough to ask for less
    // motion.
    MotionFacts kdeOff;
    kdeOff.kdeDurationFactor = 0;
    // The facts arrive while the bars are already moving, so this also checks that a running
    // animation is stopped, not merely kept from starting.
    app->panel.applyMotion(kdeOff);
    EXPECT_TRUE(app->panel.reducedMotion());
    EXPECT_FALSE(app->panel.pill()->wave->isTicking()) << "the bars stand still";

    app->panel.expand();
    EXPECT_EQ(app->panel.panel()->frame(), app->panel.geometry().fullFrame) << "open at once, no slide";
    // The frame may not take any time, but the player's opacity is given up to 200 ms to reach 1.
    EXPECT_TRUE(test::spinUntil([&] { return app->panel.root()->playerOpacity()->opacity() == 1; }, 200));
    // A title could begin to scroll shortly after the panel is open, so the test waits a little
    // before it checks that nothing ticks.
    test::spinFor(100);
    EXPECT_FALSE(app->panel.player()->title->isTicking()) << "the title stands still";
    EXPECT_FALSE(app->panel.player()->title->toolTip().isEmpty()) << "whole in its tool tip";

    app->panel.collapse();
    EXPECT_EQ(app->panel.panel()->frame(), app->panel.geometry().pillFrame) << "closed at once";
    // On closing, the pill has to be fully opaque at once, with no wait allowed.
    EXPECT_EQ(app->panel.root()->pillOpacity()->opacity(), 1);

    // Empty facts mean that no source asks for less motion. The bars have to start again from this
    // call alone, without a new state being shown.
    app->panel.applyMotion({}); // the desktop animates again
    EXPECT_FALSE(app->panel.reducedMotion());
    EXPECT_TRUE(app->panel.pill()->wave->isTicking());
    app->panel.expand();
    // The same comparison as above with the opposite result: directly after expand() the frame
    // must not be the full one yet.
    EXPECT_NE(app->panel.panel()->frame(), app->panel.geometry().fullFrame) << "sliding open";
    EXPECT_TRUE(test::spinUntil([&] { return app->panel.player()->title->isTicking(); }));
}

// The open panel asks the players every second, and nearly every answer is what it already shows:
// such an answer repaints nothing (the times move on their own tick).
TEST_F(Render, AnAnswerThatBringsNothingNewRepaintsNothing)
{
    const PlayerState state = PlayerState::playing(song("1"));
    show(state);
    app->panel.expand();
    QWidget *window = app->panel.panel();
    std::vector<std::unique_ptr<test::PaintCounter>> counters;
    for (QWidget *w : window->findChildren<QWidget *>())
        counters.push_back(std::make_unique<test::PaintCounter>(w));
    const auto paints = [&] {
        int n = 0;
        for (const auto &c : counters)
            n += c->count;
        return n;
    };
    // Settled: opened, the statistics shown, nothing painted for a while.
    int before = -1;
    ASSERT_TRUE(test::spinUntil([&] {
        const int now = paints();
        test::spinFor(300);
        before = paints();
        return now > 0 && before == now;
    }, 10000));
    for (int i = 0; i < 3; ++i) {
        show(state);
        test::spinFor(100);
    }
    EXPECT_EQ(paints(), before);
    show(PlayerState::playing(song("2")));
    EXPECT_TRUE(test::spinUntil([&] { return paints() > before; })) << "a new track is painted";
}
