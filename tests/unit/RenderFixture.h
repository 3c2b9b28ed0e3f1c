// The fixture of the rendering tests: the owners built over fake services, polls answering with
// the state a test shows; samples of tracks, covers and browser tabs.
#pragma once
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

namespace velmora::test {

inline QImage twoColours(QColor left, QColor right) { return test::halvesImage(left, right, 64); }

inline QUrl dataUrl(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QUrl(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
}

inline Track song(const QString &id, bool playing = true)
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
inline QString tabRecord(int i)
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


} // namespace velmora::test
