// Artwork: hook, memory, then one load per track key, address after address.
#include "sources/ArtworkCache.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include "base/MainThread.h"
#include "base/SerialQueue.h"
#include "core/SquareImage.h"
#include "platform/RegularFile.h"
#include "platform/Screens.h"

namespace velmora {

namespace {

constexpr int kTransferTimeoutMs = 60'000; // an address that goes quiet this long counts as failed

// Decoding runs here, one cover at a time, so at most one decoded image is being built at once.
SerialQueue &decodeQueue() { return SerialQueue::shared("velmora.artwork"); }
// Local covers are read here: a file on a hung mount holds up other local covers, never the
// main thread or the downloads' decoding.
SerialQueue &fileQueue() { return SerialQueue::shared("velmora.artwork.files"); }

// Addresses Qt's loader takes: downloads, and data addresses it decodes from memory. Never a
// local file: Qt opens those inside get(), on the main thread.
bool forQtLoader(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("data");
}

// The body of a finished reply when it may hold a cover: no transport error, and for HTTP
// exactly status 200 (a 404 page with an image in it does not count).
std::optional<QByteArray> usableBody(QNetworkReply &reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply.error() != QNetworkReply::NoError || (status.isValid() && status.toInt() != 200))
        return std::nullopt;
    QByteArray body = reply.readAll();
    if (body.isEmpty() || body.size() > ArtworkCache::maxDownloadBytes)
        return std::nullopt;
    return body;
}

QString retryKey(const Track &track)
{
    QStringList parts{track.key()};
    for (const QUrl &url : track.artworkURLs)
        parts << url.toString();
    return parts.join(QLatin1Char('\n'));
}

} // namespace

QImage ArtworkCache::decodeCover(const QByteArray &data, int side)
{
    return decodeCoverImage(data, side, minimumWidth);
}

ArtworkCache::ArtworkCache(QObject *parent, const Clock &clock)
    : QObject(parent), coverSide([] { return coverPixels(Screens::largestDevicePixelRatio()); }), clock_(clock),
      network_(new QNetworkAccessManager(this))
{
}

ArtworkCache::~ArtworkCache() = default;

QImage ArtworkCache::square(const QImage &image) { return squareImage(image); }

ColorPair ArtworkCache::dominantColors(const QImage &image) { return velmora::dominantColors(image); }

std::optional<QImage> ArtworkCache::cached(const Track &track) const
{
    Q_ASSERT(isMainThread());
    if (directImage) {
        if (const std::optional<QImage> direct = directImage(track); direct && !direct->isNull())
            return direct;
    }
    if (const auto found = images_.constFind(track.key()); found != images_.constEnd())
        return *found;
    return std::nullopt;
}

void ArtworkCache::image(const Track &track, std::function<void(QImage)> completion)
{
    Q_ASSERT(isMainThread());
    const QString key = track.key();
    if (const auto waiting = waiting_.find(key); waiting != waiting_.end()) {
        waiting->append(std::move(completion));
        return;
    }
    const std::optional<QImage> known = cached(track);
    const QString retry = retryKey(track);
    if (known || track.artworkURLs.isEmpty() || !backoff_.mayTry(retry, clock_.now())) {
        QMetaObject::invokeMethod(this, [completion = std::move(completion), image = known.value_or(QImage())] {
            completion(image);
        }, Qt::QueuedConnection);
        return;
    }

    waiting_.insert(key, {std::move(completion)});
    load(track.artworkURLs, 0, coverSide(), [this, key, retry](std::optional<QImage> cover) {
        const QList<std::function<void(QImage)>> callers = waiting_.take(key);
        if (cover) {
            backoff_.succeeded(retry);
            if (images_.size() >= imageLimit)
                images_.clear();
            images_.insert(key, *cover);
        } else {
            backoff_.failed(retry, clock_.now());
        }
        for (const auto &caller : callers)
            caller(cover.value_or(QImage()));
    });
}

ColorPair ArtworkCache::colors(const QString &key, const QImage &image)
{
    Q_ASSERT(isMainThread());
    if (const auto cached = colorCache_.constFind(key); cached != colorCache_.constEnd())
        return *cached;
    const ColorPair pair = dominantColors(image);
    if (colorCache_.size() > colorLimit)
        colorCache_.clear();
    colorCache_.insert(key, pair);
    return pair;
}

void ArtworkCache::load(QList<QUrl> urls, int index, int side, std::function<void(std::optional<QImage>)> completion)
{
    if (index >= urls.size()) {
        completion(std::nullopt);
        return;
    }
    const QUrl url = urls[index];
    if (url.isLocalFile()) {
        // Qt's loader would open a local file inside get(), on this thread: a FIFO nobody writes
        // or a hung mount would freeze the app.
        fileQueue().async([self = QPointer(this), path = url.toLocalFile(), urls, index, side, completion] {
            std::optional<QByteArray> bytes = readRegularFile(path, maxDownloadBytes);
            runOnMain([self, bytes = std::move(bytes), urls, index, side, completion] {
                if (self)
                    self->decodeOrNext(bytes, urls, index, side, completion);
            });
        });
        return;
    }
    if (!forQtLoader(url)) {
        load(urls, index + 1, side, completion);
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply *reply = network_->get(request);

    // Stop reading an answer as soon as it announces or delivers more than a cover can need.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > maxDownloadBytes || total > maxDownloadBytes)
            reply->abort();
    });

    connect(reply, &QNetworkReply::finished, this, [this, reply, urls, index, side, completion] {
        reply->deleteLater();
        decodeOrNext(usableBody(*reply), urls, index, side, completion);
    });
}

void ArtworkCache::decodeOrNext(std::optional<QByteArray> body, QList<QUrl> urls, int index, int side,
                                std::function<void(std::optional<QImage>)> completion)
{
    if (!body || body->isEmpty()) {
        load(urls, index + 1, side, completion);
        return;
    }
    decodeQueue().async([self = QPointer(this), data = std::move(*body), urls, index, side, completion] {
        const QImage cover = decodeCover(data, side);
        runOnMain([self, cover, urls, index, side, completion] {
            if (!self)
                return; // the cache is gone: nobody to deliver to
            if (cover.isNull())
                self->load(urls, index + 1, side, completion);
            else
                completion(cover);
        });
    });
}

} // namespace velmora
