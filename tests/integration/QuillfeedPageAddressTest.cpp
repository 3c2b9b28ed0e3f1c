// The page address a browser's player publishes (xesam:url) travels in Quillfeed's line as "url",
// only while it is an http or https address, and becomes the app's system track's `url`.
#include <QJsonObject>
#include <gtest/gtest.h>

#include "core/NowPlayingLine.h"
#include "integration/MprisHarness.h"
#include "support/FakeMprisPlayer.h"
#include "support/PrivateBus.h"
#include "support/Wait.h"

using namespace velmora;
using namespace velmora::test;

TEST(QuillfeedPageAddress, WebAddressesReachTheSystemTrack)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    FakeMprisPlayer player{bus.address()};
    ASSERT_TRUE(player.registered());
    player.desktopEntry = QStringLiteral("firefox-esr");
    player.url = QStringLiteral("https://www.youtube.com/watch?v=abc");
    StreamRun run;

    QByteArray raw;
    ASSERT_TRUE(spinUntil([&] {
        raw = run.nextRaw(4000);
        return raw.contains("\"url\"");
    }, 15000)) << raw.toStdString();
    const auto parsed = parseNowPlayingLine(raw.trimmed(), 0);
    ASSERT_TRUE(parsed && parsed->item);
    const Track t = *systemTrack(parsed->item, 0);
    EXPECT_EQ(t.url, QStringLiteral("https://www.youtube.com/watch?v=abc"));
    EXPECT_EQ(t.appID, QStringLiteral("org.mozilla.firefox"));

    player.url = QStringLiteral("file:///home/me/clip.webm"); // a local file is no page
    ASSERT_TRUE(spinUntil([&] { return !run.nextRaw(4000).contains("\"url\""); }, 10000));
    for (int i = 0; i < 2; ++i) {
        const QJsonObject o = run.next(4000);
        EXPECT_EQ(o["title"].toString(), "Fake Song");
        EXPECT_FALSE(o.contains("url"));
    }
}
