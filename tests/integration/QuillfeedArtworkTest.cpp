// Artwork addresses a player may report: downloads from a local server, data URLs, and
// addresses that are huge, silent or unreachable, which must never stall or break the stream.
#include <QJsonObject>
#include <gtest/gtest.h>

#include "integration/ArtworkServer.h"
#include "integration/FakeMprisPlayer.h"
#include "integration/MprisHarness.h"
#include "support/PrivateBus.h"
#include "support/Wait.h"

using namespace velmora::test;

namespace {
class QuillfeedArtwork : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty());
        ASSERT_TRUE(player.registered());
        ASSERT_TRUE(server.isListening());
    }

    // Lines keep coming about once a second, without artwork, while `url` is reported.
    void expectSteadyWithoutArt(const QString &url, StreamRun &run)
    {
        player.artUrl = url;
        for (int i = 0; i < 4; ++i) {
            const QJsonObject o = run.next(4000);
            ASSERT_EQ(o["title"].toString(), "Fake Song") << url.toStdString() << " line " << i;
            if (i > 0) { // the first may still be of the previous address
                EXPECT_EQ(o["artHash"].toInteger(-1), 0) << url.toStdString();
                EXPECT_FALSE(o.contains("art")) << url.toStdString();
            }
        }
    }

    PrivateBus bus;
    FakeMprisPlayer player{bus.address()};
    ArtworkServer server;
};
} // namespace

TEST_F(QuillfeedArtwork, DownloadsThenSurvivesBadAddresses)
{
    player.artUrl = server.url("/cover.png");
    StreamRun run;
    QJsonObject withArt;
    ASSERT_TRUE(spinUntil([&] {
        const QJsonObject o = run.next(4000);
        if (o.contains("art"))
            withArt = o;
        return !withArt.isEmpty();
    }, 20000));
    EXPECT_EQ(QByteArray::fromBase64(withArt["art"].toString().toLatin1()), server.cover);
    EXPECT_EQ(withArt["bundle"].toString(), "com.spotify.client") << "desktop entry through the alias table";
    EXPECT_EQ(withArt["artist"].toString(), "Ann, Bob");
    EXPECT_EQ(withArt["album"].toString(), "Fake Album");
    EXPECT_EQ(withArt["duration"].toDouble(), 90.0);
    EXPECT_EQ(withArt["elapsed"].toDouble(), 5.0);
    EXPECT_FALSE(run.next(4000).contains("art")) << "downloaded once per address";

    expectSteadyWithoutArt(server.url("/huge"), run);
    expectSteadyWithoutArt(server.url("/hang"), run);
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    expectSteadyWithoutArt(QStringLiteral("http://127.0.0.1:%1/gone.png").arg(port), run);
    expectSteadyWithoutArt(QStringLiteral("attachment://1"), run);

    player.artUrl = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(server.cover.toBase64());
    ASSERT_TRUE(spinUntil([&] { return run.next(4000).contains("art"); }, 10000));
    EXPECT_EQ(run.process().state(), QProcess::Running);
    EXPECT_TRUE(run.process().readAllStandardError().isEmpty());
}
