// Artwork addresses a player may report: downloads from a local server, data URLs, and
// addresses that are huge, silent or unreachable, which must never stall or break the stream.
#include <QJsonObject>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTcpServer>

#include "integration/FakeMprisPlayer.h"
#include "integration/MprisHarness.h"
#include "support/LocalHttpServer.h"
#include "support/PrivateBus.h"
#include "support/Wait.h"

using namespace velmora::test;

namespace {
// Changes the artwork address of a fake player on a private bus and watches the JSON lines
// Quillfeed prints meanwhile. The local server offers a good picture, an endless one and one that
// is held back; further addresses point at a closed port, an odd scheme or inline data.
// firstLineWithArt waits for a picture to arrive, while expectSteadyWithoutArt requires that lines
// go on without one. The same greenPng bytes are served and compared, so a picture must come
// through unchanged.
QByteArray greenPng()
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class QuillfeedArtwork : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty());
        ASSERT_TRUE(player.registered());
        ASSERT_TRUE(server.isListening());
        server.route("/cover.png", {200, cover, "image/png"});
        LocalHttpServer::Response huge(200, {}, "image/png");
        huge.endless = true; // streams until the reader gives up
        server.route("/huge", huge);
        LocalHttpServer::Response hang(200, cover, "image/png");
        hang.delayMs = 10 * 60 * 1000; // accepts and says nothing
        server.route("/hang", hang);
    }

    // Lines keep coming about once a second, without artwork, while `url` is reported.
    void expectSteadyWithoutArt(const QString &url, StreamRun &run)
    {
        player.artUrl = url;
        for (int i = 0; i < 4; ++i) {
            // Lines come about once a second, so four seconds leave room for a slow one. A stall
            // gives an empty object, whose missing title fails the check below.
            const QJsonObject o = run.next(4000);
            ASSERT_EQ(o["title"].toString(), "Fake Song") << url.toStdString() << " line " << i;
            if (i > 0) { // the first may still be of the previous address
                // The default of -1 makes a line without artHash fail; only a reported 0 passes.
                EXPECT_EQ(o["artHash"].toInteger(-1), 0) << url.toStdString();
                EXPECT_FALSE(o.contains("art")) << url.toStdString();
            }
        }
    }

    // The first line that carries artwork; empty when none came within `ms`.
    static QJsonObject firstLineWithArt(StreamRun &run, int ms)
    {
        QJsonObject withArt;
        spinUntil([&] {
            // This wait can take up to four seconds by itself, so the whole search may run
            // somewhat past ms.
            const QJsonObject o = run.next(4000);
            if (o.contains("art"))
                withArt = o;
            return !withArt.isEmpty();
        }, ms);
        return withArt;
    }

    // Members are destroyed in reverse order, so the player goes before the bus it is registered
    // on.
    PrivateBus bus;
    FakeMprisPlayer player{bus.address()};
    LocalHttpServer server;
    const QByteArray cover = greenPng();
};
} // namespace

TEST_F(QuillfeedArtwork, DownloadsThenSurvivesBadAddresses)
{
    // Set before the stream starts, so that the first address Quillfeed meets is the good one.
    player.artUrl = server.url("/cover.png").toString();
    StreamRun run;
    const QJsonObject withArt = firstLineWithArt(run, 20000);
    ASSERT_FALSE(withArt.isEmpty());
    EXPECT_EQ(QByteArray::fromBase64(withArt["art"].toString().toLatin1()), cover);
    EXPECT_EQ(withArt["bundle"].toString(), "com.spotify.client") << "desktop entry through the alias table";
    EXPECT_EQ(withArt["artist"].toString(), "Ann, Bob");
    EXPECT_EQ(withArt["album"].toString(), "Fake Album");
    EXPECT_EQ(withArt["duration"].toDouble(), 90.0);
    EXPECT_EQ(withArt["elapsed"].toDouble(), 5.0);
    EXPECT_FALSE(run.next(4000).contains("art")) << "downloaded once per address";

    expectSteadyWithoutArt(server.url("/huge").toString(), run);
    expectSteadyWithoutArt(server.url("/hang").toString(), run);
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    // Listening on port 0 picks a free port. Its number has to be read before close, because a
    // closed server reports 0.
    const quint16 port = closed.serverPort();
    closed.close();
    expectSteadyWithoutArt(QStringLiteral("http://127.0.0.1:%1/gone.png").arg(port), run);
    expectSteadyWithoutArt(QStringLiteral("attachment://1"), run);

    // The same picture as at the start, now inside the address itself. It must be sent again,
    // since the addresses in between had cleared the artwork.
    player.artUrl = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(cover.toBase64());
    ASSERT_TRUE(spinUntil([&] { return run.next(4000).contains("art"); }, 10000));
    EXPECT_EQ(run.process().state(), QProcess::Running);
    // The harness reads only standard output, so anything printed as an error during the whole run
    // would still be waiting here.
    EXPECT_TRUE(run.process().readAllStandardError().isEmpty());
}

TEST_F(QuillfeedArtwork, AFailedDownloadIsTriedAgainLater)
{
    int asked = 0;
    server.route("/flaky.png", [&](const LocalHttpServer::Request &) {
        // The first request gets a 503 and later ones the picture, so artwork can arrive only
        // through a second attempt.
        return ++asked == 1 ? LocalHttpServer::Response(503, "busy", "text/plain")
                            : LocalHttpServer::Response(200, cover, "image/png");
    });
    player.artUrl = server.url("/flaky.png").toString();
    StreamRun run;
    const QJsonObject withArt = firstLineWithArt(run, 30000);
    ASSERT_FALSE(withArt.isEmpty()) << "asked " << asked << " times";
    EXPECT_EQ(QByteArray::fromBase64(withArt["art"].toString().toLatin1()), cover);
    EXPECT_EQ(asked, 2) << "one failure, one later success, then no more downloads";
    // Long enough for about two more lines, each a chance to download again by mistake.
    spinFor(2500);
    EXPECT_EQ(asked, 2);
}
