// Artwork downloads against a loopback HTTP server and local files: the order of attempts, what
// counts as a usable answer or a readable file, one load per track in flight, the square crop,
// the kept size, the wait after failures and the wholesale emptying.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <atomic>
#include <cmath>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Whether anybody opens the file at `path` (a link is followed) while this lives: the kernel
// queues an IN_OPEN event for every open, so a file opened and closed at once is seen too.
class OpenWatch {
public:
    explicit OpenWatch(const QString &path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        watching_ = fd_ >= 0 && ::inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN) >= 0;
    }
    ~OpenWatch()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;
    bool watching() const { return watching_; }
    bool opened() const
    {
        alignas(inotify_event) char events[4096];
        return ::read(fd_, events, sizeof events) > 0;
    }

private:
    int fd_;
    bool watching_ = false;
};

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

    // Asks for the track's image and waits for the answer; nullopt when it had nothing to show.
    std::optional<QImage> fetch(const Track &track)
    {
        std::optional<QImage> delivered;
        cache.image(track, [&](QImage image) { delivered = image; });
        EXPECT_TRUE(test::spinUntil([&] { return delivered.has_value(); }, 15000)) << "no answer";
        if (delivered && delivered->isNull())
            return std::nullopt;
        return delivered;
    }

    LocalHttpServer server;
    ManualClock clock;
    ArtworkCache cache{nullptr, clock};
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
    cache.coverSide = [] { return 360; }; // a view this large keeps the crop's every pixel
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

    int first = 0, second = 0;
    cache.image(track, [&](QImage image) { first += image.width() == 64; });
    EXPECT_TRUE(cache.isLoading(track.key()));
    cache.image(track, [&](QImage image) { second += image.width() == 64; });
    ASSERT_TRUE(test::spinUntil([&] { return first > 0 && second > 0; }, 15000));
    test::spinFor(100); // gives a wrong second delivery its chance

    EXPECT_EQ(server.requestCount("/cover"), 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1) << "every caller of the running download gets its cover, once";

    ASSERT_TRUE(cache.cached(track));
    EXPECT_EQ(cache.cached(track)->width(), 64) << "a downloaded cover is then known at once";
    EXPECT_EQ(server.requestCount("/cover"), 1);
}

// A track whose addresses all failed is not asked for at every poll: it waits 5 s, then twice as
// long after each further failure (at most 300 s); a success or a new address starts afresh.
TEST_F(ArtworkDownloadTest, AFailedTrackWaitsBeforeItsAddressesAreTriedAgain)
{
    server.route("/gone", {404, "", "text/plain"});
    server.route("/tiny", png(solid(1, 1, Qt::white)));
    const Track track = trackWith(QStringLiteral("none"), {server.url("/gone"), server.url("/tiny")});

    EXPECT_FALSE(fetch(track)) << "nothing is delivered when no address works";
    EXPECT_EQ(cache.imageCount(), 0);
    int attempts = 1;
    for (const double wait : {5.0, 10.0, 20.0, 40.0}) {
        for (double waited = 0.5; waited < wait; waited += 0.5) { // polls within the wait ask nobody
            clock.advance(0.5); // binary fractions, so the sums are exact
            EXPECT_FALSE(fetch(track)) << wait;
            EXPECT_FALSE(cache.isLoading(track.key())) << wait;
        }
        EXPECT_EQ(server.requestCount("/gone"), attempts) << "still waiting " << wait << " s";
        clock.advance(0.5);
        EXPECT_FALSE(fetch(track)) << wait;
        ++attempts;
        EXPECT_EQ(server.requestCount("/gone"), attempts) << "tried again after " << wait << " s";
        EXPECT_EQ(server.requestCount("/tiny"), attempts) << wait;
    }

    // The same track with a new address is tried at once; once it works, it is kept.
    server.route("/now", png(solid(40, 40, Qt::green)));
    Track moved = track;
    moved.artworkURLs << server.url("/now");
    EXPECT_TRUE(fetch(moved));
    EXPECT_EQ(server.requestCount("/now"), 1);
}

// A player names its cover as a local file; any program on the bus can name anything there. A
// FIFO nobody writes, a device, a folder or an oversized file is refused without stopping the
// app, and the next address is tried. A FIFO or a device is never even opened: opening a serial
// port resets many boards.
TEST_F(ArtworkDownloadTest, LocalCoversAreReadOnlyFromRegularFilesOfCoverSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("cover.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString fifoLink = dir.filePath(QStringLiteral("cover.jpg"));
    ASSERT_TRUE(QFile::link(fifo, fifoLink));
    const QString oversize = dir.filePath(QStringLiteral("huge.png"));
    {
        QFile file(oversize);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.write(encoded(solid(20, 20, Qt::red), "PNG")));
        ASSERT_TRUE(file.resize(ArtworkCache::maxDownloadBytes + 1)); // a valid PNG, padded past the cap
    }
    const QString fine = dir.filePath(QStringLiteral("fine.png"));
    ASSERT_TRUE(solid(50, 50, Qt::blue).save(fine));

    struct Row { const char *name; QString path; bool watchOpens; };
    const Row rows[] = {
        {"a FIFO nobody writes", fifo, true},
        {"a link to a FIFO", fifoLink, true},
        {"a device", QStringLiteral("/dev/zero"), false}, // others open it at any time
        {"a folder", dir.path(), false},
        {"a file past the size cap", oversize, false},
        {"a missing file", dir.filePath(QStringLiteral("missing.png")), false},
    };
    server.route("/next", png(solid(40, 40, Qt::green)));
    int n = 0;
    for (const Row &row : rows) {
        const OpenWatch watch(row.path);
        ASSERT_TRUE(!row.watchOpens || watch.watching()) << row.name;
        std::optional<QImage> delivered;
        const Track track = trackWith(QStringLiteral("local%1").arg(n++), {QUrl::fromLocalFile(row.path), server.url("/next")});
        cache.image(track, [&](QImage image) { delivered = image; }); // Qt's loader would hang here on the FIFO
        EXPECT_FALSE(delivered) << row.name << ": delivered later, never inside image()";
        ASSERT_TRUE(test::spinUntil([&] { return delivered.has_value(); }, 15000)) << row.name;
        EXPECT_EQ(delivered->size(), QSize(40, 40)) << row.name << ": the next address's cover";
        EXPECT_FALSE(row.watchOpens && watch.opened()) << row.name << ": opened";
    }
    EXPECT_EQ(server.requestCount("/next"), n);

    const OpenWatch fineWatch(fine);
    const std::optional<QImage> local = fetch(trackWith(QStringLiteral("fine"), {QUrl::fromLocalFile(fine)}));
    ASSERT_TRUE(local) << "a regular file is read";
    EXPECT_EQ(local->pixel(25, 25), qRgb(0, 0, 255));
    EXPECT_TRUE(fineWatch.opened()) << "the watch sees the open of a file that is read";
}

// A 3000 x 3000 cover is kept at the size the player draws it, not as 36 MB of pixels.
TEST_F(ArtworkDownloadTest, LargeCoversAreKeptAtTheDrawnSize)
{
    const QImage big = gradient(3000, 2000);
    server.route("/big.png", png(big));
    server.route("/big.jpg", {200, encoded(big, "JPEG"), "image/jpeg"}); // decoded at a reduced size
    for (const QByteArray path : {"/big.png", "/big.jpg"}) {
        for (const int side : {100, 200, 1999}) {
            cache.coverSide = [side] { return side; };
            const std::optional<QImage> cover =
                fetch(trackWith(QStringLiteral("%1 %2").arg(QString::fromLatin1(path)).arg(side), {server.url(path)}));
            ASSERT_TRUE(cover) << path.data() << " " << side;
            EXPECT_EQ(cover->size(), QSize(side, side)) << path.data();
        }
    }
    cache.coverSide = [] { return 100; };
    server.route("/small", png(solid(64, 64, Qt::blue)));
    const std::optional<QImage> small = fetch(trackWith(QStringLiteral("small"), {server.url("/small")}));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size(), QSize(64, 64)) << "a smaller cover keeps its own pixels";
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

    EXPECT_TRUE(cache.cached(track(62))) << "the newest cover survives";
    EXPECT_FALSE(cache.cached(track(1)));
    cache.image(track(1), [](QImage) {});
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
