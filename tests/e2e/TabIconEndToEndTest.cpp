// Tab icons end to end under a private X server: the built app asked about a browser page (the
// "VELMORA_TEST_TAB" switch) names its site and draws its icon from the favicon the local
// server hands out as the favicon service. With VELMORA_E2E_PNG_DIR set, the icon is kept there.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "VelmoraApp.h"
#include "XSession.h"
#include "support/Images.h"
#include "support/LocalHttpServer.h"
#include "support/PrivateBus.h"

using namespace velmora::test;

namespace {
const QColor siteBlue(30, 60, 200);

void keep(const QString &file, const QString &name)
{
    const QString dir = qEnvironmentVariable("VELMORA_E2E_PNG_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QFile::remove(dir + QLatin1Char('/') + name);
    QFile::copy(file, dir + QLatin1Char('/') + name);
}
} // namespace

TEST(TabIconEndToEnd, ATestPageNamesItsSiteAndWritesItsIcon)
{
    XSession x{1512, 982};
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.route("/ip3/127.0.0.1.ico", {200, pngBytes(solidImage(16, siteBlue)), "image/png"});
    QTemporaryDir out;
    const QString png = out.path() + QStringLiteral("/tab.png");

    VelmoraApp app;
    app.setPreference(QStringLiteral("faviconServiceBase"), server.url("").toString());
    ASSERT_TRUE(app.launch(x.display(), {{QStringLiteral("VELMORA_TEST_TAB"), server.url("/watch?v=1").toString()},
                                         {QStringLiteral("VELMORA_TEST_TAB_PNG"), png}}))
        << app.logText().toStdString();
    const QString line = app.waitForLine(QStringLiteral("TABTEST "), 20000);
    EXPECT_EQ(line, QStringLiteral("TABTEST site=127.0.0.1 icon=36pt")) << app.logText().toStdString();
    EXPECT_EQ(server.requestCount("/ip3/127.0.0.1.ico"), 1);
    for (const auto &request : server.requests())
        EXPECT_EQ(request.headers.value("user-agent"), QByteArrayLiteral("Mozilla/5.0 (Macintosh) Velmora"));

    const QImage icon(png, "PNG");
    ASSERT_FALSE(icon.isNull()) << "the icon was written";
    keep(png, QStringLiteral("tab-icon.png"));
    ASSERT_EQ(icon.width(), icon.height());
    const double s = icon.width() / 36.0; // pixels per point
    EXPECT_EQ(QColor(icon.pixel(int(3 * s), int(16 * s))), QColor(Qt::white)) << "the white tile";
    EXPECT_EQ(QColor(icon.pixel(int(16 * s), int(16 * s))), siteBlue) << "the site's favicon on it";
    EXPECT_EQ(qAlpha(icon.pixel(int(0.2 * s), int(0.2 * s))), 0) << "the tile's rounded corner";
}
