// Favicon downloads against a loopback HTTP server: what counts as a favicon (status 200, a
// picture at least 8 pt wide, in time), the order of the candidates, the request's header, and a
// browser track's finished icon once its favicon has arrived.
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
        EXPECT_EQ(request.headers.value("user-agent"), QByteArrayLiteral("Mozilla/5.0 (Macintosh) Velmora"));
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
    server.route("/ip3/127.0.0.1.ico", png(16));
    // The local server as the favicon service; the site's own https address is refused here.
    TabIcons::Options options = quickOptions();
    options.candidates = [&server](const QString &host) { return faviconCandidates(host, server.url("").toString()); };
    TabIcons icons(options);
    int updates = 0;
    icons.onUpdate = [&updates] { ++updates; };

    Track tab;
    tab.source = MediaSource::chrome;
    tab.id = QStringLiteral("12");
    tab.url = QStringLiteral("http://127.0.0.1/watch?v=1");
    EXPECT_TRUE(icons.icon(tab).isNull()) << "nothing yet: the download starts";
    EXPECT_TRUE(icons.icon(tab).isNull());
    ASSERT_TRUE(test::spinUntil([&] { return updates == 1; }, 10000));
    EXPECT_EQ(server.requestCount("/ip3/127.0.0.1.ico"), 1) << "one download per host at a time";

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
