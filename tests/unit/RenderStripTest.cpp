// The controller's rendering of the players: the strip with its diagnostic fill and the site
// names and icons of browser tabs, the choice of a player, the media stack and the panel's height.
// With VELMORA_GALLERY_DIR set, the rendered panel states are also written there as PNGs.
#include "RenderFixture.h"

using namespace velmora;
using namespace velmora::test;

// useTabs() builds new owners for each row, so no mode or height carries over from the row before.
// showStack() is called for every row, yet with a single track the panel is expected to stay in
// player mode.
TEST_F(Render, StackHeightFollowsTheNumberOfPlayers)
{
    // The heights are those of the body below the top inset, as bodyHeight() computes them by
    // taking topInset off the full frame.
    struct Row {
        int tracks;
        double height;
        PanelMode mode;
    } rows[] = {{3, 154, PanelMode::stack}, {7, 246, PanelMode::stack}, {1, 112, PanelMode::player}};
    for (const Row &row : rows) {
        useTabs(row.tracks);
        app->presenter.showStack();
        EXPECT_EQ(app->presenter.panelMode(), row.mode) << row.tracks << " tracks";
        EXPECT_EQ(bodyHeight(), row.height) << row.tracks << " tracks";
        // The root view's size includes the inset, so three tracks expect 154 plus topInset here.
        EXPECT_EQ(app->panel.root()->fullSize.height(), row.height + app->panel.geometry().topInset);
        // isHidden() reports whether the widget itself was hidden, so the check holds even while a
        // parent is off screen. Exactly one of stack and body may show in either mode.
        EXPECT_EQ(app->panel.player()->stackScroll->isHidden(), row.mode == PanelMode::player);
        EXPECT_EQ(app->panel.player()->body->isHidden(), row.mode == PanelMode::stack);
        if (row.mode == PanelMode::stack) {
            EXPECT_EQ(app->panel.player()->stack->rows.size(), row.tracks);
            EXPECT_EQ(app->panel.player()->strip->selected(), QStringLiteral("stack"));
        }
        // writeToGallery() expands the panel and removes the held fetch, so it comes after the
        // row's checks; the next row starts from new owners anyway.
        if (row.tracks == 3)
            writeToGallery(QStringLiteral("stack"));
    }
}

// The tab records number their players from 100 and make the even ones play, so tab 0 is
// chrome:100 and playing while tab 1 is paused.
TEST_F(Render, StripListsEveryPlayerAndSelectsTheShownOne)
{
    useTabs(2);
    app->presenter.render();
    const auto &entries = app->panel.player()->strip->entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].playerID, QStringLiteral("chrome:100"));
    EXPECT_TRUE(entries[0].playing);
    EXPECT_FALSE(entries[1].playing);
    for (const auto &e : entries) {
        EXPECT_FALSE(e.name.isEmpty());
        EXPECT_FALSE(e.icon.isNull()) << "the note symbol stands in for a missing icon";
    }
    ASSERT_TRUE(app->playback.state().isTrack());
    // The expected selection is taken from the playback state, so the test does not depend on
    // which of the two tabs the sources prefer.
    EXPECT_EQ(app->panel.player()->strip->selected(), app->playback.state().track().playerID());

    // show() replaces the polled state without touching the sources: the selection has to follow
    // the shown track, here a Spotify song that no tab reported, and to clear when there is no
    // track.
    show(PlayerState::playing(song("1")));
    EXPECT_EQ(app->panel.player()->strip->selected(), QStringLiteral("spotify"));
    show(PlayerState::nothingPlaying());
    EXPECT_EQ(app->panel.player()->strip->selected(), QString());
}

TEST_F(Render, TestStripFillsSampleEntriesOnlyForAWholeNumber)
{
    Switches sample;
    sample.sampleTabs = 12;
    launch(sample);
    show(PlayerState::nothingPlaying());
    // This reference points into the strip of the current owners. The second launch() destroys
    // them, so the last check asks the new strip for its entries.
    const auto &entries = app->panel.player()->strip->entries();
    ASSERT_EQ(entries.size(), 12);
    EXPECT_EQ(entries[3].playerID, QStringLiteral("t3"));
    EXPECT_EQ(entries[3].name, QStringLiteral("Test 3"));
    EXPECT_FALSE(entries[3].playing);
    EXPECT_TRUE(entries[4].playing);
    EXPECT_EQ(app->panel.player()->strip->selected(), QStringLiteral("t5"));

    launch(Switches{}); // "many", "-2" or "3.5" read as no sample tabs at all
    show(PlayerState::nothingPlaying());
    EXPECT_TRUE(app->panel.player()->strip->entries().isEmpty()) << "the normal, empty strip";
}

TEST_F(Render, ChoosingAPlayerPrefersItReturnsToThePlayerAndPollsOnce)
{
    // The counting fetch goes in after showStack(), so a poll made by that call is not counted. It
    // answers before it returns, which lets the count be checked without waiting.
    int fetches = 0;
    app->presenter.showStack();
    app->playback.setFetch([&](std::function<void(PlayerState)> done) {
        ++fetches;
        done(PlayerState::nothingPlaying());
    });
    // No source reports this player here; the choice is still expected to be stored as given.
    app->presenter.showPlayer(QStringLiteral("system:com.apple.Music"));
    EXPECT_EQ(services.sources->preferredPlayer(), std::optional<QString>(QStringLiteral("system:com.apple.Music")));
    EXPECT_EQ(app->presenter.panelMode(), PanelMode::player);
    EXPECT_EQ(fetches, 1);
}

TEST_F(Render, BrowserTabsAreListedUnderTheirSiteWithItsIconOnceTheFaviconArrives)
{
    test::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.route("/site.ico", test::LocalHttpServer::Response{200, test::pngBytes(test::solidImage(16, QColor(30, 60, 200))), "image/png"});
    // The candidates are replaced before useTabs(), because its fetches and renders may already
    // ask for the icon. The replacement survives the relaunch, since useTabs() exchanges nothing
    // in the services but the sources.
    services.tabIcons->options().candidates = [&server](const QString &) { return QList<QUrl>{server.url("/site.ico")}; };

    useTabs(2); // two Chrome tabs on video.example
    app->presenter.showStack();
    // The application's name comes from the same function the program offers for it, so the
    // expected text does not fix one spelling.
    const QString chrome = SystemNowPlaying::appName(QStringLiteral("com.google.Chrome"));
    const auto &entries = app->panel.player()->strip->entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].name, QStringLiteral("video.example · ") + chrome);

    // The favicon's arrival alone refreshes the strip and the stack, without a poll or a render.
    const auto isTabIcon = [](const QImage &icon) {
        // The icon must be 36 wide in logical units whatever the pixel ratio. The sampled point is
        // scaled likewise: at ratio 2 the image is 72 pixels wide and the point is 72 * 16 / 36 =
        // 32. Its colour is that of the served favicon.
        return !icon.isNull() && icon.width() / icon.devicePixelRatio() == 36
               && QColor(icon.pixel(icon.width() * 16 / 36, icon.height() * 16 / 36)) == QColor(30, 60, 200);
    };
    // The entries are read anew on every try, since the download finishes inside the event loop.
    // The second entry and the stack's badges are then checked without another wait, so one
    // arrival has to update them all.
    ASSERT_TRUE(test::spinUntil([&] { return isTabIcon(app->panel.player()->strip->entries()[0].icon); }, 5000));
    EXPECT_TRUE(isTabIcon(app->panel.player()->strip->entries()[1].icon));
    ASSERT_EQ(app->panel.player()->stack->rows.size(), 2);
    EXPECT_TRUE(isTabIcon(app->panel.player()->stack->rows[0]->badge())) << "the stack's badge is the tab icon too";
    EXPECT_EQ(server.requestCount("/site.ico"), 1) << "one download for the one site";
}
