// Artwork downloads against a loopback HTTP server: the order of attempts, what counts as a
// usable answer, one download per track in flight, the square crop and the wholesale emptying.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <atomic>
#include <cmath>

#include "base/MainThread.h"
#include "base/SerialQueue.h"
#include "sources/ArtworkCache.h"
#include "support/LocalHttpServer.h"
#include "support/Wait.h"

using namespace velmora;
using velmora::test::LocalHttpServer;

namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage solid(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A busy picture, so that half of its JPEG still holds image data a decoder would show.
QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    return image;
}

LocalHttpServer::Response png(const QImage &image)
{
    return {200, encoded(image, "PNG"), "image/png"};
}

// Announces the whole body but closes the connection after half of it.
LocalHttpServer::Response cutInHalf(LocalHttpServer::Response response)
{
    response.cutAfter = response.body.size() / 2;
    return response;
}

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray length(4, '\0'), crc(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), length.data());
    qToBigEndian<quint32>(crc32(type + data), crc.data());
    return length + type + data + crc;
}

// A valid, all-black RGB PNG of side x side pixels: a small file that decodes to
// side * side * 4 bytes.
QByteArray decompressionBomb(int side)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(side), header.data());
    qToBigEndian<quint32>(quint32(side), header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 2; // truecolour
    const QByteArray rows(qsizetype(side) * (side * 3 + 1), '\0'); // filter byte 0 + black pixels
    const QByteArray zlibStream = qCompress(rows, 9).mid(4);        // drop Qt's length prefix
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zlibStream)
        + pngChunk("IEND", {});
}

Track trackWith(QString id, QList<QUrl> urls)
{
    Track t;
    t.source = MediaSource::chrome;
    t.id = std::move(id);
    t.artworkURLs = std::move(urls);
    return t;
}

class ArtworkDownloadTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.isListening()); }

    // Asks for the track's image and waits until its download is over; nullopt when none came.
    std::optional<QImage> fetch(const Track &track)
    {
        std::optional<QImage> delivered;
        cache.image(track, [&](QImage image) { delivered = image; });
        EXPECT_TRUE(test::spinUntil([&] { return !cache.isLoading(track.key()); }, 15000)) << "download never ended";
        return delivered;
    }

    LocalHttpServer server;
    ArtworkCache cache;
};

} // namespace

TEST_F(ArtworkDownloadTest, TriesTheAddressesInOrderAndCropsTheFirstUsableCover)
{
    QImage thumbnail = solid(640, 360, Qt::black);
    for (int y = 0; y < 360; ++y)
        thumbnail.setPixel(140, y, qRgb(255, 0, 0)); // the first column of the centre square
    server.route("/missing", {404, "no such cover", "text/plain"});
    server.route("/broken", {500, "oops", "text/plain"});
    server.route("/page", {200, "<html><body>cover</body></html>", "text/html"});
    server.route("/thumbnail", png(thumbnail));
    server.route("/later", png(solid(64, 64, Qt::blue)));

    const Track track = trackWith(QStringLiteral("7"), {server.url("/missing"), server.url("/broken"), server.url("/page"),
                                                        server.url("/thumbnail"), server.url("/later")});
    bool onMain = false;
    std::optional<QImage> delivered;
    cache.image(track, [&](QImage image) {
        onMain = isMainThread();
        delivered = image;
    });
    EXPECT_FALSE(delivered) << "a download never completes before image() returns";
    ASSERT_TRUE(test::spinUntil([&] { return delivered.has_value(); }, 15000));

    EXPECT_EQ(server.requestedTargets(), (QList<QByteArray>{"/missing", "/broken", "/page", "/thumbnail"}))
        << "one attempt per address, in order, stopping at the first usable one";
    EXPECT_TRUE(onMain);
    EXPECT_EQ(delivered->size(), QSize(360, 360));
    EXPECT_EQ(delivered->pixel(0, 100), qRgb(255, 0, 0)) << "cut from x = 140";
    EXPECT_EQ(delivered->pixel(1, 100), qRgb(0, 0, 0));
    EXPECT_FALSE(cache.isLoading(track.key()));
    EXPECT_EQ(cache.imageCount(), 1);
}

TEST_F(ArtworkDownloadTest, UnusableAnswersFallThroughToTheNextAddress)
{
    const QImage good = solid(40, 40, Qt::green);
    const QByteArray jpeg = encoded(gradient(400, 300), "JPEG");
    const QByteArray validPng = encoded(solid(200, 100, Qt::red), "PNG");
    // Decodable (24-bit BMP well inside the decoder's limit) but larger than a cover may be.
    const int oversizeSide = int(std::sqrt(double(ArtworkCache::maxDownloadBytes) / 3)) + 16;
    const QByteArray oversize = encoded(solid(oversizeSide, oversizeSide, Qt::red), "BMP");
    ASSERT_GT(oversize.size(), ArtworkCache::maxDownloadBytes);

    struct Row { const char *name; LocalHttpServer::Response bad; };
    const Row rows[] = {
        {"404 carrying a picture", {404, validPng, "image/png"}},
        {"500", {500, "server error", "text/plain"}},
        {"200 with an HTML page", {200, "<!doctype html><title>x</title>", "text/html"}},
        {"200 with an empty body", {200, {}, "image/png"}},
        {"1 x 1 tracking pixel", png(solid(1, 1, Qt::red))},
        {"10 pixels wide", png(solid(10, 40, Qt::red))},
        {"truncated PNG", {200, validPng.left(validPng.size() / 2), "image/png"}},
        {"connection closed mid-body", cutInHalf({200, jpeg, "image/jpeg"})},
        {"image bomb (6000 x 6000 from a small file)", {200, decompressionBomb(6000), "image/png"}},
        {"more bytes than a cover may have", {200, oversize, "image/bmp"}},
    };
    int n = 0;
    for (const Row &row : rows) {
        const QByteArray bad = "/bad" + QByteArray::number(n), next = "/next" + QByteArray::number(n);
        server.route(bad, row.bad);
        server.route(next, png(good));
        const std::optional<QImage> delivered =
            fetch(trackWith(QString::number(n++), {server.url(bad), server.url(next)}));
        ASSERT_TRUE(delivered) << row.name;
        EXPECT_EQ(delivered->size(), good.size()) << row.name;
        EXPECT_EQ(delivered->pixel(5, 5), good.pixel(5, 5)) << row.name;
        EXPECT_EQ(server.requestCount(bad), 1) << row.name;
        EXPECT_EQ(server.requestCount(next), 1) << row.name;
    }
}

TEST_F(ArtworkDownloadTest, ElevenPixelsWideIsEnoughAndNonHttpAnswersNeedNoStatus)
{
    server.route("/narrow", png(solid(11, 40, Qt::red)));
    const std::optional<QImage> narrow = fetch(trackWith(QStringLiteral("narrow"), {server.url("/narrow")}));
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->size(), QSize(11, 11)) << "a tall cover is cropped square too";

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cover.png"));
    ASSERT_TRUE(solid(50, 50, Qt::blue).save(path));
    const std::optional<QImage> local = fetch(trackWith(QStringLiteral("local"), {QUrl::fromLocalFile(path)}));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->size(), QSize(50, 50));
}

TEST_F(ArtworkDownloadTest, TwoRendersInFlightShareOneDownload)
{
    LocalHttpServer::Response slow = png(solid(64, 64, Qt::blue));
    slow.delayMs = 200;
    server.route("/cover", slow);
    const Track track = trackWith(QStringLiteral("shared"), {server.url("/cover")});

    int first = 0, second = 0, third = 0;
    cache.image(track, [&](QImage) { ++first; });
    EXPECT_TRUE(cache.isLoading(track.key()));
    cache.image(track, [&](QImage) { ++second; });
    ASSERT_TRUE(test::spinUntil([&] { return first > 0; }, 15000));
    test::spinFor(100); // gives a wrong second delivery its chance

    EXPECT_EQ(server.requestCount("/cover"), 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0) << "the running download delivers only to its own caller";

    cache.image(track, [&](QImage image) { third += image.width() == 64; });
    EXPECT_EQ(third, 1) << "a downloaded cover is then served from memory at once";
    EXPECT_EQ(server.requestCount("/cover"), 1);
}

TEST_F(ArtworkDownloadTest, WhenEveryAddressFailsALaterRenderTriesThemAllAgain)
{
    server.route("/gone", {404, "", "text/plain"});
    server.route("/tiny", png(solid(1, 1, Qt::white)));
    const Track track = trackWith(QStringLiteral("none"), {server.url("/gone"), server.url("/tiny")});

    EXPECT_FALSE(fetch(track)) << "nothing is delivered when no address works";
    EXPECT_EQ(cache.imageCount(), 0);
    EXPECT_FALSE(fetch(track));
    EXPECT_EQ(server.requestCount("/gone"), 2);
    EXPECT_EQ(server.requestCount("/tiny"), 2);
}

TEST_F(ArtworkDownloadTest, TheSixtySecondCoverEmptiesTheImageCacheBeforeItIsStored)
{
    server.route("/cover", png(solid(20, 20, Qt::red)));
    auto track = [&](int i) { return trackWith(QString::number(i), {server.url("/cover")}); };
    for (int i = 1; i <= 61; ++i)
        ASSERT_TRUE(fetch(track(i))) << i;
    EXPECT_EQ(cache.imageCount(), 61);

    ASSERT_TRUE(fetch(track(62)));
    EXPECT_EQ(cache.imageCount(), 1) << "emptied, then the 62nd stored";

    int fromMemory = 0;
    cache.image(track(62), [&](QImage) { ++fromMemory; });
    EXPECT_EQ(fromMemory, 1) << "the newest cover survives";
    cache.image(track(1), [&](QImage) { ++fromMemory; });
    EXPECT_EQ(fromMemory, 1);
    EXPECT_TRUE(cache.isLoading(track(1).key())) << "an emptied cover is downloaded again";
    test::spinUntil([&] { return !cache.isLoading(track(1).key()); }, 15000);
}

TEST(ArtworkCacheLifetimeTest, AGoneCacheDeliversNothing)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    int delivered = 0;

    // Gone while the server is still thinking.
    LocalHttpServer::Response slow = png(solid(32, 32, Qt::red));
    slow.delayMs = 300;
    server.route("/slow", slow);
    auto *cache = new ArtworkCache;
    cache->image(trackWith(QStringLiteral("a"), {server.url("/slow")}), [&](QImage) { ++delivered; });
    ASSERT_TRUE(test::spinUntil([&] { return server.requestCount("/slow") == 1; }));
    delete cache;
    test::spinFor(500);
    EXPECT_EQ(delivered, 0);

    // Gone while its answer waits to be decoded: the decoding queue is held until the cache is gone.
    server.route("/fast", png(solid(32, 32, Qt::red)));
    std::atomic<bool> release = false;
    SerialQueue::shared("velmora.artwork").async([&] {
        while (!release)
            QThread::msleep(5);
    });
    cache = new ArtworkCache;
    cache->image(trackWith(QStringLiteral("b"), {server.url("/fast")}), [&](QImage) { ++delivered; });
    ASSERT_TRUE(test::spinUntil([&] { return server.requestCount("/fast") == 1; }));
    test::spinFor(300); // lets the answer arrive and queue its decoding behind the held task
    delete cache;
    release = true;
    SerialQueue::shared("velmora.artwork").waitUntilIdle();
    test::spinFor(100);
    EXPECT_EQ(delivered, 0);
}
