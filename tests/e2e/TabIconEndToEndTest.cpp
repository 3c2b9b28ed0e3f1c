// Tab icons end to end under a private X server: the built app asked about a browser page (the
// "VELMORA_TEST_TAB" switch) names its site and draws its icon from the favicon the local
// server hands out as the favicon service; a browser's MPRIS player that publishes its page
// address shows that icon in the open panel's strip, and the browser's own icon once it stops;
// pages on machines of the user's own network are never named to the favicon service.
// With VELMORA_E2E_PNG_DIR set, the icon and the captures are kept there.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "VelmoraApp.h"
#include "XSession.h"
#include "support/FakeMprisPlayer.h"
#include "support/Images.h"
#include "support/LocalHttpServer.h"
#include "support/PrivateBus.h"
#include "support/Wait.h"

using namespace velmora::test;

namespace {
const QColor siteBlue(30, 60, 200);

void keep(const QImage &image, const QString &name)
{
    const QString dir = qEnvironmentVariable("VELMORA_E2E_PNG_DIR");
    if (dir.isEmpty() || image.isNull())
        return;
    QDir().mkpath(dir);
    image.save(dir + QLatin1Char('/') + name, "PNG");
}
// How many pixels of `image` are nearly `color`.
int pixelsNear(const QImage &image, const QColor &color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += near(image.pixel(x, y), color, 12);
    return n;
}

const QRect topBand(516, 0, 480, 24); // the open panel's top band, where the strip sits
} // namespace

TEST(TabIconEndToEnd, ATestPageNamesItsSiteAndWritesItsIcon)
{
    XSession x{1512, 982};
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.route("/ip3/music.example.ico", {200, pngBytes(solidImage(16, siteBlue)), "image/png"});
    QTemporaryDir out;
    const QString png = out.path() + QStringLiteral("/tab.png");

    VelmoraApp app;
    app.setPreference(QStringLiteral("faviconServiceBase"), server.url("").toString());
    ASSERT_TRUE(app.launch(x.display(), {{QStringLiteral("VELMORA_TEST_TAB"), QStringLiteral("https://music.example/watch?v=1")},
                                         {QStringLiteral("VELMORA_TEST_TAB_PNG"), png}}))
        << app.logText().toStdString();
    const QString line = app.waitForLine(QStringLiteral("TABTEST "), 20000);
    EXPECT_EQ(line, QStringLiteral("TABTEST site=music.example icon=36pt")) << app.logText().toStdString();
    EXPECT_EQ(server.requestCount("/ip3/music.example.ico"), 1);
    for (const auto &request : server.requests())
        EXPECT_EQ(request.headers.value("user-agent"), QByteArrayLiteral("Mozilla/5.0 (X11; Linux x86_64) Velmora"));

    const QImage icon(png, "PNG");
    ASSERT_FALSE(icon.isNull()) << "the icon was written";
    keep(icon, QStringLiteral("tab-icon.png"));
    ASSERT_EQ(icon.width(), icon.height());
    const double s = icon.width() / 36.0; // pixels per point
    EXPECT_EQ(QColor(icon.pixel(int(3 * s), int(16 * s))), QColor(Qt::white)) << "the white tile";
    EXPECT_EQ(QColor(icon.pixel(int(16 * s), int(16 * s))), siteBlue) << "the site's favicon on it";
    EXPECT_EQ(qAlpha(icon.pixel(int(0.2 * s), int(0.2 * s))), 0) << "the tile's rounded corner";
}

TEST(TabIconEndToEnd, ABrowserPlayersPageShowsItsFaviconInTheStrip)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    XSession x{1512, 982};
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
    x.movePointer(100, 500);
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.route("/ip3/music.example.ico", {200, pngBytes(solidImage(16, siteBlue)), "image/png"});
    // Firefox's player as Firefox publishes it: its page's address in xesam:url.
    FakeMprisPlayer firefox(bus.address(), QStringLiteral("firefox.instance_1_7"));
    firefox.desktopEntry = QStringLiteral("firefox-esr");
    firefox.identity = QStringLiteral("Mozilla firefox-esr");
    firefox.title = QStringLiteral("Night Drive");
    firefox.url = QStringLiteral("https://music.example/watch?v=1");
    ASSERT_TRUE(firefox.registered());

    VelmoraApp app;
    app.setPreference(QStringLiteral("faviconServiceBase"), server.url("").toString());
    ASSERT_TRUE(app.launch(x.display(), {{QStringLiteral("VELMORA_SHOW"), QStringLiteral("1")}})) << app.logText().toStdString();
    ASSERT_TRUE(spinUntil([&] { return app.field(QStringLiteral("expanded")) == 1; }, 20000)) << app.logText().toStdString();

    QImage band;
    const bool shown = spinUntil([&] {
        band = x.capture(topBand);
        return pixelsNear(band, siteBlue) > 40 && pixelsNear(band, Qt::white) > 10;
    }, 20000);
    keep(band, QStringLiteral("tab-strip.png"));
    ASSERT_TRUE(shown) << "the site's favicon on its white tile in the strip\n" << app.logText().toStdString();
    EXPECT_EQ(server.requestCount("/ip3/music.example.ico"), 1);

    // A page without an address (a new track) is listed with the browser's own icon again.
    firefox.url.clear();
    firefox.title = QStringLiteral("Local Clip");
    const bool gone = spinUntil([&] {
        band = x.capture(topBand);
        return pixelsNear(band, siteBlue) == 0;
    }, 20000);
    keep(band, QStringLiteral("tab-strip-without-site.png"));
    EXPECT_TRUE(gone) << app.logText().toStdString();
}

// Browsers playing pages of the user's own network (an IP address, a single-label name, a .local
// name) beside one on the internet: only the internet site's name reaches the favicon service.
TEST(TabIconEndToEnd, PrivateHostsNeverReachTheFaviconService)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    XSession x{1512, 982};
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
    x.movePointer(100, 500);
    LocalHttpServer service;
    ASSERT_TRUE(service.isListening());
    service.route("/ip3/music.example.ico", {200, pngBytes(solidImage(16, siteBlue)), "image/png"});

    struct Row { const char *suffix, *desktopEntry, *url; };
    const Row rows[] = {
        {"firefox.instance_1_7", "firefox-esr", "http://192.168.1.20:8096/web/index.html"},
        {"chromium.instance41", "chromium", "http://nas/music"},
        {"brave.instance42", "brave-browser", "https://printer.local/stream"},
        {"vivaldi.instance43", "vivaldi-stable", "https://music.example/watch?v=1"}, // on the internet
    };
    std::vector<std::unique_ptr<FakeMprisPlayer>> players;
    for (const Row &row : rows) {
        auto player = std::make_unique<FakeMprisPlayer>(bus.address(), QString::fromLatin1(row.suffix));
        player->desktopEntry = QString::fromLatin1(row.desktopEntry);
        player->title = QString::fromLatin1(row.suffix);
        player->url = QString::fromLatin1(row.url);
        ASSERT_TRUE(player->registered()) << row.suffix;
        players.push_back(std::move(player));
    }

    VelmoraApp app;
    app.setPreference(QStringLiteral("faviconServiceBase"), service.url("").toString());
    ASSERT_TRUE(app.launch(x.display(), {{QStringLiteral("VELMORA_SHOW"), QStringLiteral("1")}})) << app.logText().toStdString();
    ASSERT_TRUE(spinUntil([&] { return app.field(QStringLiteral("expanded")) == 1; }, 20000)) << app.logText().toStdString();
    ASSERT_TRUE(spinUntil([&] { return service.requestCount("/ip3/music.example.ico") == 1; }, 20000))
        << "the internet site's favicon was asked for, so every strip entry has been drawn\n"
        << app.logText().toStdString();
    spinFor(3000); // a few more polls
    EXPECT_EQ(service.requestedTargets(), QList<QByteArray>{"/ip3/music.example.ico"});
}
