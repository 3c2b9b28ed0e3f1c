// Square cover images and their tint colours, by track key: from the installed hook, from
// memory, downloaded (http, https, data) or read (a local file) from the track's artwork
// addresses. Lives on the main thread; never blocks it (file reads, downloads and decoding run
// elsewhere) and never writes anything to disk. Covers are kept no larger than a view draws them;
// failures wait before the same addresses are tried again.
#pragma once
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

#include "base/Clock.h"
#include "core/DominantColors.h"
#include "core/Media.h"
#include "core/RetryBackoff.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace velmora {

class ArtworkCache : public QObject {
public:
    // Asked first for every track (the app answers system tracks from the Now Playing stream).
    using DirectImage = std::function<std::optional<QImage>(const Track &)>;

    // Caches are emptied wholesale, never evicted one by one.
    static constexpr int imageLimit = 61;       // emptied before storing when it holds this many
    static constexpr int colorLimit = 60;       // emptied before storing when it holds more
    static constexpr int minimumWidth = 11;     // narrower answers (tracking pixels) do not count
    static constexpr qint64 maxDownloadBytes = 20 * 1024 * 1024; // larger answers and files are dropped

    explicit ArtworkCache(QObject *parent = nullptr, const Clock &clock = Clock::system());
    ~ArtworkCache() override;

    DirectImage directImage;
    // The side, in pixels, covers are kept at; default: the player's artwork at the highest
    // device pixel ratio of the screens. Read when a download starts.
    std::function<int()> coverSide;

    // The cover known at once: the hook's or the one in memory; none while it has to be loaded.
    std::optional<QImage> cached(const Track &track) const;

    // Answers every call exactly once, on the main thread and always after returning: with the
    // known cover, a freshly loaded one (callers asking while it loads share the load), or a null
    // image when there is none to show (no usable address, or the track's addresses wait after
    // failing: 5 s after the first failure, doubling up to 300 s). Not at all once the cache is gone.
    void image(const Track &track, std::function<void(QImage)> completion);

    // The tint pair for `key`: cached, else computed from `image` and cached.
    ColorPair colors(const QString &key, const QImage &image);

    static QImage square(const QImage &image);
    // The square cover in `data`, at most `side` pixels wide, or a null image when it is not a
    // complete picture of at least minimumWidth pixels; pictures claiming enormous sizes are
    // refused before any pixel memory.
    static QImage decodeCover(const QByteArray &data, int side);
    static ColorPair dominantColors(const QImage &image);

    // Read-only views for diagnostics and tests.
    int imageCount() const { return int(images_.size()); }
    int colorCount() const { return int(colorCache_.size()); }
    bool isLoading(const QString &key) const { return waiting_.contains(key); }
    const RetryBackoff &backoff() const { return backoff_; }

private:
    // Tries urls[index], urls[index + 1], ... until one gives a usable cover; `completion`
    // gets it, or nothing once the list is exhausted. Runs and completes on the main thread.
    void load(QList<QUrl> urls, int index, int side, std::function<void(std::optional<QImage>)> completion);
    // Decodes what urls[index] gave (none: it gave nothing usable), or moves on to the next.
    void decodeOrNext(std::optional<QByteArray> body, QList<QUrl> urls, int index, int side,
                      std::function<void(std::optional<QImage>)> completion);

    const Clock &clock_;
    QHash<QString, QImage> images_;
    QHash<QString, ColorPair> colorCache_;
    QHash<QString, QList<std::function<void(QImage)>>> waiting_; // the callers of each running load
    RetryBackoff backoff_; // by track key and addresses, so a new address is tried at once
    QNetworkAccessManager *network_;
};

} // namespace velmora
