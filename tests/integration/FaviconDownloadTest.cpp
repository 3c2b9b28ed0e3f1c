// Favicon downloads against a loopback HTTP server: what counts as a favicon (status 200, a
// picture at least 8 pt wide, in time), the order of the candidates, the request's header, a
// browser track's finished icon once its favicon has arrived, and the wait after a site and the
// service both had none.
#include <gtest/gtest.h>

#include "core/SiteAddress.h"
#include "sources/TabIcons.h"
#include "support/Images.h"
#include "support/LocalHttpServer.h"
#include "support/Wait.h"

using namespace velmora;
using velmora::test::LocalHttpServer;

namespace {

const QColor siteBlue(30, 60, 200);

LocalHttpServer::Response png(int size, QColor color = siteBlue)
{
    return {200, test::pngBytes(test::solidImage(size, color)), "image/png"};
}

TabIcons::Options quickOptions()
{
    TabIcons::Options o;
    o.fetchTimeoutMs = 400; // the product waits 6 s; the rule is the same
    o.badge = [](const QString &) { return test::solidImage(32, QColor(230, 40, 40)); };
    return o;
}

// Runs one fetch to its end; none when the completion never came.
std::optional<std::optional<QImage>> fetched(TabIcons &icons, const QList<QUrl> &urls)
{
    std::optional<std::optional<QImage>> result;
    icons.fetch(urls, 0, [&result](std::optional<QImage> image) { result = image; });
    test::spinUntil([&] { return result.has_value(); }, 10000);
    return result;
}

} // namespace

TEST(FaviconDownload, ANotFoundSiteFallsBackToTheServicesIcon)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.route("/favicon.ico", LocalHttpServer::Response{404, "not found", "text/plain"});
    server.route("/ip3/site.example.ico", png(16));
    TabIcons icons(quickOptions());
    const auto result = fetched(icons, {server.url("/favicon.ico"), server.url("/ip3/site.example.ico")});
    ASSERT_TRUE(result) << "the completion ran";
    ASSERT_TRUE(*result) << "an icon came back";
    EXPECT_EQ((*result)->size(), QSize(16, 16));
    EXPECT_EQ(QColor((*result)->pixel(8, 8)), siteBlue);
    EXPECT_EQ(server.requestedTargets(), (QList<QByteArray>{"/favicon.ico", "/ip3/site.example.ico"}));
    for (const auto &request : server.requests())
        EXPECT_EQ(request.headers.value("user-agent"), QByteArrayLiteral("Mozilla/5.0 (X11; Linux x86_64) Velmora"));
}

TEST(FaviconDownload, TinyPicturesPagesAndSilenceAreSkipped)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.route("/tiny.png", png(4));
    server.route("/page.html", LocalHttpServer::Response{200, "<html><body>Welcome</body></html>", "text/html"});
    LocalHttpServer::Response slow = png(32, Qt::green);
    slow.delayMs = 3000;
    server.route("/slow.png", slow);
    server.route("/good.png", png(32));
    TabIcons icons(quickOptions());

    const auto result = fetched(icons, {server.url("/tiny.png"), server.url("/page.html"), server.url("/slow.png"), server.url("/good.png")});
    ASSERT_TRUE(result && *result);
    EXPECT_EQ(QColor((*result)->pixel(16, 16)), siteBlue) << "the good one, not the late green one";
    EXPECT_EQ(server.requestedTargets(), (QList<QByteArray>{"/tiny.png", "/page.html", "/slow.png", "/good.png"}));

    const auto none = fetched(icons, {server.url("/tiny.png"), server.url("/missing.ico")});
    ASSERT_TRUE(none) << "the completion also runs when every candidate fails";
    EXPECT_FALSE(*none);
    const auto empty = fetched(icons, {});
    ASSERT_TRUE(empty);
    EXPECT_FALSE(*empty);
}

TEST(FaviconDownload, ABrowserTrackGetsItsSitesIconWithTheBrowsersBadge)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.route("/ip3/site.example.ico", png(16));
    // The local server as the favicon service; the site's own https address cannot be reached.
    TabIcons::Options options = quickOptions();
    options.candidates = [&server](const QString &host) { return faviconCandidates(host, server.url("").toString()); };
    TabIcons icons(options);
    int updates = 0;
    QObject::connect(&icons, &TabIcons::learned, [&updates] { ++updates; });

    Track tab;
    tab.source = MediaSource::chrome;
    tab.id = QStringLiteral("12");
    tab.url = QStringLiteral("http://site.example/watch?v=1");
    EXPECT_TRUE(icons.icon(tab).isNull()) << "nothing yet: the download starts";
    EXPECT_TRUE(icons.icon(tab).isNull());
    ASSERT_TRUE(test::spinUntil([&] { return updates == 1; }, 10000));
    EXPECT_EQ(server.requestCount("/ip3/site.example.ico"), 1) << "one download per host at a time";

    const QImage icon = icons.icon(tab);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.width() / icon.devicePixelRatio(), 36);
    const double s = icon.devicePixelRatio();
    EXPECT_EQ(QColor(icon.pixel(int(3 * s), int(16 * s))), QColor(Qt::white)) << "the white tile";
    EXPECT_EQ(QColor(icon.pixel(int(16 * s), int(16 * s))), siteBlue) << "the favicon on it";
    EXPECT_EQ(QColor(icon.pixel(int(28 * s), int(28 * s))), QColor(230, 40, 40)) << "the browser's badge";
    const QColor ring(icon.pixel(int(19.5 * s), int(28 * s)));
    EXPECT_LT(ring.lightness(), 30) << "its dark ring";
    EXPECT_EQ(icons.composed().size(), 1);
    EXPECT_EQ(icons.icon(tab).cacheKey(), icon.cacheKey()) << "composed once per site and browser";
}

// A site without /favicon.ico that the service does not know either: one request each, then the
// host waits 5 s, 10 s, 20 s... however often the panel asks for its icon (once a second while
// open); a favicon that finally comes is kept.
TEST(FaviconDownload, AHostWithoutAFaviconWaitsLongerAfterEachFailure)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    ManualClock clock;
    TabIcons::Options options = quickOptions();
    options.clock = &clock;
    options.candidates = [&server](const QString &) { return QList<QUrl>{server.url("/favicon.ico"), server.url("/ip3/site.example.ico")}; };
    TabIcons icons(options);
    Track tab;
    tab.source = MediaSource::chrome;
    tab.id = QStringLiteral("3");
    tab.url = QStringLiteral("https://site.example/watch?v=1");
    const auto poll = [&] { // one render's question, then the download it started runs to its end
        EXPECT_TRUE(icons.icon(tab).isNull());
        EXPECT_TRUE(test::spinUntil([&] { return icons.faviconPending().isEmpty(); }, 10000));
    };

    poll();
    EXPECT_EQ(server.requestCount("/favicon.ico"), 1);
    EXPECT_EQ(server.requestCount("/ip3/site.example.ico"), 1);
    int asked = 1;
    for (const double wait : {5.0, 10.0, 20.0, 40.0, 80.0}) {
        for (double waited = 1; waited < wait; waited += 1) { // a poll a second
            clock.advance(1);
            poll();
        }
        clock.advance(0.5); // binary fractions, so the sums are exact
        poll();
        EXPECT_EQ(server.requestCount("/favicon.ico"), asked) << "within the " << wait << " s wait";
        EXPECT_EQ(server.requestCount("/ip3/site.example.ico"), asked) << "within the " << wait << " s wait";
        clock.advance(0.5);
        poll();
        ++asked;
        EXPECT_EQ(server.requestCount("/favicon.ico"), asked) << "after " << wait << " s";
        EXPECT_EQ(server.requestCount("/ip3/site.example.ico"), asked) << "after " << wait << " s";
    }

    server.route("/ip3/site.example.ico", png(16));
    clock.advance(160);
    poll();
    EXPECT_EQ(icons.favicons().size(), 1) << "the favicon that came is kept";
    clock.advance(1000);
    EXPECT_FALSE(icons.icon(tab).isNull());
    EXPECT_EQ(server.requestCount("/ip3/site.example.ico"), asked + 1) << "and never asked for again";
}

// Favicons are held for at most faviconLimit hosts; the composed icons go with them.
TEST(FaviconDownload, TheFaviconCacheIsBounded)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.route("/icon.png", png(16));
    TabIcons::Options options = quickOptions();
    options.candidates = [&server](const QString &) { return QList<QUrl>{server.url("/icon.png")}; };
    TabIcons icons(options);
    const auto tabOn = [](int site) {
        Track tab;
        tab.source = MediaSource::chrome;
        tab.id = QString::number(site);
        tab.url = QStringLiteral("https://site%1.example/").arg(site);
        return tab;
    };
    for (int site = 0; site < TabIcons::faviconLimit; ++site) {
        icons.icon(tabOn(site));
        ASSERT_TRUE(test::spinUntil([&] { return icons.faviconPending().isEmpty(); }, 10000));
        EXPECT_FALSE(icons.icon(tabOn(site)).isNull()) << site;
    }
    EXPECT_EQ(icons.favicons().size(), TabIcons::faviconLimit);
    EXPECT_EQ(icons.composed().size(), TabIcons::faviconLimit);

    icons.icon(tabOn(TabIcons::faviconLimit));
    ASSERT_TRUE(test::spinUntil([&] { return icons.faviconPending().isEmpty(); }, 10000));
    EXPECT_EQ(icons.favicons().size(), 1) << "emptied, then the newest stored";
    EXPECT_TRUE(icons.composed().isEmpty());
    EXPECT_FALSE(icons.icon(tabOn(TabIcons::faviconLimit)).isNull());
}
