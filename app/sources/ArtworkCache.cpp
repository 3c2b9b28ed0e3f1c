// Artwork: hook, memory, then one download per track key, address after address.
#include "sources/ArtworkCache.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include "base/MainThread.h"
#include "base/SerialQueue.h"
#include "core/SquareImage.h"

namespace velmora {

namespace {

constexpr int kTransferTimeoutMs = 60'000; // an address that goes quiet this long counts as failed

// Decoding runs here, one cover at a time, so at most one decoded image is being built at once.
SerialQueue &decodeQueue() { return SerialQueue::shared("velmora.artwork"); }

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

} // namespace

// QImageReader's allocation limit stays in force, so a tiny file that claims enormous dimensions
// is refused before any pixel memory is taken.
QImage ArtworkCache::decodeCover(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image;
    if (!reader.read(&image) || image.isNull() || image.width() < minimumWidth)
        return {};
    return square(image);
}

ArtworkCache::ArtworkCache(QObject *parent)
    : QObject(parent), network_(new QNetworkAccessManager(this))
{
}

ArtworkCache::~ArtworkCache() = default;

QImage ArtworkCache::square(const QImage &image) { return squareImage(image); }

ColorPair ArtworkCache::dominantColors(const QImage &image) { return velmora::dominantColors(image); }

void ArtworkCache::image(const Track &track, std::function<void(QImage)> completion)
{
    Q_ASSERT(isMainThread());
    if (directImage) {
        if (const std::optional<QImage> direct = directImage(track); direct && !direct->isNull()) {
            completion(*direct);
            return;
        }
    }
    const QString key = track.key();
    if (const auto cached = images_.constFind(key); cached != images_.constEnd()) {
        completion(*cached);
        return;
    }
    if (track.artworkURLs.isEmpty() || inFlight_.contains(key))
        return;

    inFlight_.insert(key);
    load(track.artworkURLs, 0, [this, key, completion = std::move(completion)](std::optional<QImage> cover) {
        inFlight_.remove(key);
        if (!cover)
            return;
        if (images_.size() >= imageLimit)
            images_.clear();
        images_.insert(key, *cover);
        completion(*cover);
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

void ArtworkCache::load(QList<QUrl> urls, int index, std::function<void(std::optional<QImage>)> completion)
{
    if (index >= urls.size()) {
        completion(std::nullopt);
        return;
    }
    QNetworkRequest request(urls[index]);
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply *reply = network_->get(request);

    // Stop reading an answer as soon as it announces or delivers more than a cover can need.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > maxDownloadBytes || total > maxDownloadBytes)
            reply->abort();
    });

    connect(reply, &QNetworkReply::finished, this, [this, reply, urls, index, completion] {
        reply->deleteLater();
        const std::optional<QByteArray> body = usableBody(*reply);
        if (!body) {
            load(urls, index + 1, completion);
            return;
        }
        QPointer<ArtworkCache> self(this);
        decodeQueue().async([self, data = *body, urls, index, completion] {
            const QImage cover = decodeCover(data);
            runOnMain([self, cover, urls, index, completion] {
                if (!self)
                    return; // the cache is gone: nobody to deliver to
                if (cover.isNull())
                    self->load(urls, index + 1, completion);
                else
                    completion(cover);
            });
        });
    });
}

} // namespace velmora
