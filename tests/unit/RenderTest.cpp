// The controller's rendering, offscreen: the message of every state without a track, the shown
// position, artwork with its tint and pill thumbnail (and a late image of an older track dropped),
// the sound bars, the strip with its diagnostic fill and the site names and icons of browser tabs,
// the media stack and the panel's height; and less motion.
// With VELMORA_GALLERY_DIR set, the rendered panel states are also written there as PNGs.
#include <QBuffer>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/Images.h"
#include "support/FakeReaders.h"
#include "support/FakeServices.h"

#include "base/Clock.h"
#include "controller/Owners.h"
#include "controller/Diagnostics.h"
#include "controller/Playback.h"
#include "controller/StatsRefresher.h"
#include "core/Settings.h"
#include "core/Tint.h"
#include "sources/ArtworkCache.h"
#include "sources/MediaSources.h"
#include "sources/TabIcons.h"
#include "support/LocalHttpServer.h"
#include "support/ScratchSettings.h"
#include "support/Wait.h"
#include "views/CollapsedView.h"
#include "views/MediaStackRow.h"
#include "views/MediaStackView.h"
#include "views/PlayerStrip.h"
#include "views/NotchPanel.h"
#include "views/PlayerView.h"
#include "views/RootView.h"

using namespace velmora;

namespace {

QImage twoColours(QColor left, QColor right) { return test::halvesImage(left, right, 64); }

QUrl dataUrl(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QUrl(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
}

Track song(const QString &id, bool playing = true)
{
    Track t;
    t.source = MediaSource::spotify;
    t.id = QStringLiteral("spotify:track:") + id;
    t.name = QStringLiteral("Song ") + id;
    t.artist = QStringLiteral("Singer");
    t.duration = 200;
    t.position = 10;
    t.isPlaying = playing;
    return t;
}

// One Chrome tab record of a browser scan, with a cover of its own colours.
QString tabRecord(int i)
{
    const QUrl art = dataUrl(twoColours(QColor::fromHsv((40 + 70 * i) % 360, 200, 230), QColor::fromHsv((200 + 70 * i) % 360, 180, 170)));
    const QString json = QStringLiteral("{\"t\":\"Clip %1\",\"a\":\"Channel %1\",\"al\":\"\",\"art\":\"%4\",\"yt\":\"\",\"d\":300,"
                                        "\"p\":%2,\"playing\":%3}")
                             .arg(i)
                             .arg(20 * i)
                             .arg(i % 2 == 0 ? QStringLiteral("true") : QStringLiteral("false"), art.toString());
    return QString::number(100 + i) + QChar(31) + QStringLiteral("https://video.example/%1").arg(i) + QChar(31) + json + QChar(30);
}

class Render : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakes = std::make_unique<test::FakeServices>(settings(), clock);
        services = fakes->services;
        launch();
    }
    // A panel built over `services`, whose polls answer with the state a test shows.
    void launch(Switches switches = {})
    {
        app.reset();
        app = std::make_unique<Owners>(settings(), services, clock, switches);
        app->build();
        // The poll applySettings schedules keeps the state a test shows; a slow machine would
        // otherwise let it replace that state with the real players' while a test waits.
        holdStill();
    }
    void holdStill()
    {
        app->playback.setFetch([this](std::function<void(PlayerState)> done) { done(shown); });
    }
    void TearDown() override
    {
        app.reset();
        test::spinFor(20);
    }
    Settings &settings() { return scratch.settings; }

    // Shows `s` as a poll's answer would.
    void show(const PlayerState &s)
    {
        shown = s;
        app->playback.poll();
    }

    // Media sources whose Chrome reports `count` playing or paused tabs (and nothing else).
    void useTabs(int count)
    {
        settings().set(Settings::youtubeChrome, true);
        settings().set(Settings::systemNowPlaying, false);
        QString answer;
        for (int i = 0; i < count; ++i)
            answer += tabRecord(i);
        auto *chrome = new test::FakeTabs(MediaSource::chrome);
        chrome->answer = answer;
        MediaSources::Readers readers;
        readers.spotify = new test::FakeSpotify; // not running
        readers.chrome = chrome;
        SystemNowPlaying::Options none;
        none.libraryPath = QString();
        readers.system = new SystemNowPlaying(none);
        readers.players = new MprisPlayers(fakes->mpris, clock);
        app.reset();
        services.sources = new MediaSources(readers, clock, &serviceOwner);
        launch();
        // The first fetch starts the scan; the second merges its tabs.
        for (int pass = 0; pass < 2; ++pass) {
            std::optional<PlayerState> answerState;
            services.sources->fetch([&](PlayerState s) { answerState = s; });
            test::spinFor(20);
            ASSERT_TRUE(answerState);
            shown = *answerState;
        }
        app->playback.poll();
        ASSERT_EQ(services.sources->allTracks().size(), count);
    }

    double bodyHeight() const { return app->panel.geometry().fullFrame.height - app->panel.geometry().topInset; }

    void writeToGallery(const QString &name)
    {
        const QString dir = qEnvironmentVariable("VELMORA_GALLERY_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        // As the open panel looks once its animations have ended, with the state held still.
        app->playback.setFetch(nullptr);
        app->panel.expand();
        app->panel.panel()->showOnTop();
        app->panel.panel()->setFrame(app->panel.geometry().fullFrame);
        app->panel.root()->playerOpacity()->setOpacity(1);
        app->panel.player()->show();
        app->panel.pill()->hide();
        services.stats->takeBaseline();
        test::spinFor(300);
        app->presenter.refreshStats();
        test::spinFor(700); // the tint's fade, the covers' downloads, the statistics
        app->presenter.render();      // as the next poll would, with the covers now at hand
        test::spinFor(100);
        Diagnostics(*app, services, {}, clock).snapshot(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    ManualClock clock;
    test::ScratchSettings scratch;
    QObject serviceOwner;
    std::unique_ptr<test::FakeServices> fakes;
    Services services;
    PlayerState shown = PlayerState::notRunning();
    std::unique_ptr<Owners> app;
};

} // namespace

TEST_F(Render, EveryStateWithoutATrackSaysWhyInItsOwnWords)
{
    const QString arrow = QStringLiteral("System Settings → Privacy & Security → Automation → Velmora → ");
    struct Row {
        const char *name;
        PlayerState state;
        bool youtubeSafari;
        QString title, detail;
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
        settings().set(Settings::youtubeSafari, row.youtubeSafari);
        show(PlayerState::playing(song("1"))); // every message replaces a shown track
        show(row.state);
        PlayerView &p = *app->panel.player();
        EXPECT_EQ(p.title->text(), row.title) << row.name;
        EXPECT_EQ(p.subtitle->text(), row.detail) << row.name;
        EXPECT_EQ(!p.openButton->isHidden(), row.button.has_value()) << row.name;
        if (row.button) {
            EXPECT_EQ(p.openButton->text(), *row.button) << row.name;
        }
        EXPECT_TRUE(p.bar->isHidden() && p.playButton->isHidden()) << row.name << ": no progress bar or playback";
        EXPECT_FALSE(p.currentTrack()) << row.name;
    }
    writeToGallery(QStringLiteral("message"));
}

TEST_F(Render, PositionIsExtrapolatedWhilePlayingButNeverPastTheEnd)
{
    Track t = song("1");
    t.duration = 101;
    t.position = 100;
    show(PlayerState::playing(t));
    clock.advance(3);
    app->presenter.render();
    EXPECT_EQ(app->panel.player()->elapsed->text(), QStringLiteral("1:41"));

    t.isPlaying = false;
    show(PlayerState::playing(t));
    EXPECT_EQ(app->panel.player()->elapsed->text(), QStringLiteral("1:40")) << "paused: the position as read";
}

TEST_F(Render, CachedArtworkShowsWithItsTintAndThumbnailInTheSameRender)
{
    const QImage cover = twoColours(QColor(220, 90, 30), QColor(40, 90, 200));
    services.art->directImage = [cover](const Track &t) -> std::optional<QImage> {
        if (t.id.endsWith(QLatin1String(":lit")))
            return cover;
        return std::nullopt;
    };
    show(PlayerState::playing(song("lit")));
    EXPECT_FALSE(app->panel.player()->artwork->image().isNull());
    EXPECT_FALSE(app->panel.pill()->thumb->image().isNull());
    const ColorPair colours = services.art->colors(song("lit").key(), cover);
    EXPECT_EQ(app->panel.root()->tintColors(), tintStops(colours));
    EXPECT_TRUE(app->panel.pill()->wave->isPlaying());
    writeToGallery(QStringLiteral("player"));

    // Nothing playing: the bars sink to rest and the tint returns to the grey gradient.
    show(PlayerState::nothingPlaying());
    EXPECT_FALSE(app->panel.pill()->wave->isPlaying());
    EXPECT_TRUE(app->panel.pill()->wave->isAnimating()) << "sinking, not snapped to rest";
    EXPECT_EQ(app->panel.root()->tintColors(), tintStops(std::nullopt));
}

TEST_F(Render, LateArtworkOfATrackNoLongerShownIsDropped)
{
    Track slow = song("slow");
    slow.artworkURLs = {dataUrl(twoColours(Qt::red, Qt::red))};
    show(PlayerState::playing(slow));
    EXPECT_TRUE(app->panel.player()->artwork->image().isNull()) << "still loading: the placeholder";
    EXPECT_TRUE(app->panel.pill()->thumb->image().isNull());
    EXPECT_EQ(app->panel.root()->tintColors(), tintStops(std::nullopt));

    show(PlayerState::playing(song("next")));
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
    ASSERT_TRUE(test::spinUntil([&] { return !app->panel.pill()->thumb->image().isNull(); }));
    EXPECT_FALSE(app->panel.player()->artwork->image().isNull());
    EXPECT_NE(app->panel.root()->tintColors(), tintStops(std::nullopt));
}

TEST_F(Render, StackHeightFollowsTheNumberOfPlayers)
{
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
        EXPECT_EQ(app->panel.root()->fullSize.height(), row.height + app->panel.geometry().topInset);
        EXPECT_EQ(app->panel.player()->stackScroll->isHidden(), row.mode == PanelMode::player);
        EXPECT_EQ(app->panel.player()->body->isHidden(), row.mode == PanelMode::stack);
        if (row.mode == PanelMode::stack) {
            EXPECT_EQ(app->panel.player()->stack->rows.size(), row.tracks);
            EXPECT_EQ(app->panel.player()->strip->selected(), QStringLiteral("stack"));
        }
        if (row.tracks == 3)
            writeToGallery(QStringLiteral("stack"));
    }
}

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
    EXPECT_EQ(app->panel.player()->strip->selected(), app->playback.state().track().playerID());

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
    int fetches = 0;
    app->presenter.showStack();
    app->playback.setFetch([&](std::function<void(PlayerState)> done) {
        ++fetches;
        done(PlayerState::nothingPlaying());
    });
    app->presenter.showPlayer(QStringLiteral("system:com.apple.Music"));
    EXPECT_EQ(services.sources->preferredPlayer(), std::optional<QString>(QStringLiteral("system:com.apple.Music")));
    EXPECT_EQ(app->presenter.panelMode(), PanelMode::player);
    EXPECT_EQ(fetches, 1);
}

TEST_F(Render, RightSideAndPillFollowThePreferences)
{
    settings().set(Settings::rightSide, QStringLiteral("apps"));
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
    const QImage cover = twoColours(QColor(40, 160, 150), QColor(230, 200, 60));
    services.art->directImage = [cover](const Track &) { return std::optional<QImage>(cover); };
    show(PlayerState::playing(song("1")));
    writeToGallery(QStringLiteral("apps"));

    settings().set(Settings::rightSide, QStringLiteral("stats"));
    EXPECT_FALSE(app->panel.player()->cpuRow->isHidden());
    EXPECT_TRUE(app->panel.player()->apps->isHidden());
}

TEST_F(Render, AnimationsNobodyCanSeeDoNotTick)
{
    Track t = song("1");
    t.name = QStringLiteral("A title far too long to fit the open panel, so it has to scroll sideways");
    show(PlayerState::playing(t));
    ASSERT_TRUE(app->panel.panel()->isVisible()) << "the pill shows the track";
    EXPECT_TRUE(app->panel.pill()->wave->isTicking());
    EXPECT_FALSE(app->panel.player()->title->isTicking()) << "closed: the title is nowhere to be seen";

    app->panel.expand();
    EXPECT_TRUE(test::spinUntil([&] { return app->panel.player()->title->isTicking(); }));
    EXPECT_TRUE(test::spinUntil([&] { return !app->panel.pill()->wave->isTicking(); })) << "open: the pill is covered";

    app->panel.collapse();
    EXPECT_TRUE(test::spinUntil([&] { return !app->panel.player()->title->isTicking(); }));
    EXPECT_TRUE(app->panel.pill()->wave->isTicking());
}

TEST_F(Render, WithLessMotionThePanelOpensAndClosesWithoutSlidingAndNothingMoves)
{
    Track t = song("1");
    t.name = QStringLiteral("A title far too long to fit the open panel, so it would scroll sideways");
    show(PlayerState::playing(t));
    MotionFacts kdeOff;
    kdeOff.kdeDurationFactor = 0;
    app->panel.applyMotion(kdeOff);
    EXPECT_TRUE(app->panel.reducedMotion());
    EXPECT_FALSE(app->panel.pill()->wave->isTicking()) << "the bars stand still";

    app->panel.expand();
    EXPECT_EQ(app->panel.panel()->frame(), app->panel.geometry().fullFrame) << "open at once, no slide";
    EXPECT_TRUE(test::spinUntil([&] { return app->panel.root()->playerOpacity()->opacity() == 1; }, 200));
    test::spinFor(100);
    EXPECT_FALSE(app->panel.player()->title->isTicking()) << "the title stands still";
    EXPECT_FALSE(app->panel.player()->title->toolTip().isEmpty()) << "whole in its tool tip";

    app->panel.collapse();
    EXPECT_EQ(app->panel.panel()->frame(), app->panel.geometry().pillFrame) << "closed at once";
    EXPECT_EQ(app->panel.root()->pillOpacity()->opacity(), 1);

    app->panel.applyMotion({}); // the desktop animates again
    EXPECT_FALSE(app->panel.reducedMotion());
    EXPECT_TRUE(app->panel.pill()->wave->isTicking());
    app->panel.expand();
    EXPECT_NE(app->panel.panel()->frame(), app->panel.geometry().fullFrame) << "sliding open";
    EXPECT_TRUE(test::spinUntil([&] { return app->panel.player()->title->isTicking(); }));
}

TEST_F(Render, BrowserTabsAreListedUnderTheirSiteWithItsIconOnceTheFaviconArrives)
{
    test::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.route("/site.ico", test::LocalHttpServer::Response{200, test::pngBytes(test::solidImage(16, QColor(30, 60, 200))), "image/png"});
    services.tabIcons->options().candidates = [&server](const QString &) { return QList<QUrl>{server.url("/site.ico")}; };

    useTabs(2); // two Chrome tabs on video.example
    app->presenter.showStack();
    const QString chrome = SystemNowPlaying::appName(QStringLiteral("com.google.Chrome"));
    const auto &entries = app->panel.player()->strip->entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].name, QStringLiteral("video.example · ") + chrome);

    // The favicon's arrival alone refreshes the strip and the stack, without a poll or a render.
    const auto isTabIcon = [](const QImage &icon) {
        return !icon.isNull() && icon.width() / icon.devicePixelRatio() == 36
               && QColor(icon.pixel(icon.width() * 16 / 36, icon.height() * 16 / 36)) == QColor(30, 60, 200);
    };
    ASSERT_TRUE(test::spinUntil([&] { return isTabIcon(app->panel.player()->strip->entries()[0].icon); }, 5000));
    EXPECT_TRUE(isTabIcon(app->panel.player()->strip->entries()[1].icon));
    ASSERT_EQ(app->panel.player()->stack->rows.size(), 2);
    EXPECT_TRUE(isTabIcon(app->panel.player()->stack->rows[0]->badge())) << "the stack's badge is the tab icon too";
    EXPECT_EQ(server.requestCount("/site.ico"), 1) << "one download for the one site";
}
