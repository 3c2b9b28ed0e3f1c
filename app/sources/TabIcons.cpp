// Tab icons: hosts by track, favicons by host, composed icons by host and browser.
#include "sources/TabIcons.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include "base/MainThread.h"
#include "base/SerialQueue.h"
#include "core/SiteAddress.h"
#include "core/TabIconImage.h"
#include "core/TrackMerge.h"
#include "platform/PlatformTexts.h"
#include "platform/TabLookup.h"
#include "sources/SystemNowPlaying.h"

namespace velmora {

namespace {
SerialQueue &lookupQueue() { return SerialQueue::shared("velmora.tabicons"); }
// Favicons are decoded here, off the main thread and apart from the slow look-ups.
SerialQueue &decodeQueue() { return SerialQueue::shared("velmora.favicons"); }

// Only empty functions are filled in, so a caller can replace one of them and keep the defaults
// for the rest.
TabIcons::Options withDefaults(TabIcons::Options o)
{
    if (!o.isRunning)
        o.isRunning = TabLookup::isRunning;
    if (!o.lookup)
        o.lookup = TabLookup::host;
    if (!o.badge)
        o.badge = [](const QString &bundle) { return SystemNowPlaying::appIcon(bundle); };
    if (!o.candidates)
        o.candidates = [](const QString &host) { return faviconCandidates(host, QString()); };
    return o;
}

// Such tracks carry their page's address, so their host is read from it; a system track's host has
// to be looked up first.
bool readsOwnAddress(const Track &t)
{
    return t.source == MediaSource::chrome || t.source == MediaSource::safari;
}

// The body of a finished answer when it may hold a favicon: no error, HTTP status 200.
std::optional<QByteArray> usableBody(QNetworkReply &reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The status is invalid when no HTTP answer came at all, so it is tested before it is
    // compared.
    if (reply.error() != QNetworkReply::NoError || !status.isValid() || status.toInt() != 200)
        return std::nullopt;
    QByteArray body = reply.readAll();
    // An empty or oversized body counts as a failure, which makes `fetch` go on to the next
    // address.
    if (body.isEmpty() || body.size() > TabIcons::maxFaviconBytes)
        return std::nullopt;
    return body;
}
} // namespace

TabIcons::TabIcons(QObject *parent) : TabIcons(Options{}, parent) {}

TabIcons::TabIcons(Options options, QObject *parent)
    : QObject(parent), options_(withDefaults(std::move(options))), network_(new QNetworkAccessManager(this))
{
}

TabIcons::~TabIcons() = default;

std::optional<QString> TabIcons::host(const Track &t) const
{
    if (readsOwnAddress(t))
        return urlHost(t.url);
    // No value means the track has not been looked up yet, while a stored empty text means the
    // look-up found no host. icon() starts a look-up only for the former.
    if (t.source == MediaSource::system)
        if (const auto learned = hostForTrack_.constFind(t.key()); learned != hostForTrack_.constEnd())
            return *learned;
    return std::nullopt;
}

std::optional<QString> TabIcons::siteName(const Track &t) const
{
    return siteNameForHost(host(t).value_or(QString()));
}

// Answers from the caches without waiting. When something is missing it starts the next step
// (host, then favicon) and returns a null image; `learned` tells when asking again is worthwhile.
QImage TabIcons::icon(const Track &t)
{
    Q_ASSERT(isMainThread());
    const QString bundle = playerBundleID(t);
    if (!tabBrowser(bundle))
        return {}; // Spotify and other applications have no tab icon
    const std::optional<QString> host = this->host(t);
    if (!host) {
        find(t);
        return {};
    }
    if (host->isEmpty())
        return {};
    // The browser is part of the key because its icon is drawn in as the badge: one host played in
    // two browsers gives two entries.
    const QString key = *host + QLatin1Char('|') + bundle;
    if (const auto done = composed_.constFind(key); done != composed_.constEnd())
        return *done;
    if (const auto favicon = favicons_.constFind(*host); favicon != favicons_.constEnd()) {
        const QImage icon = compose(*favicon, options_.badge(bundle));
        // Checked before the insert, so the cache never grows past the limit. Emptying it loses
        // little, as the icons can be composed again from `favicons_`.
        if (composed_.size() >= faviconLimit)
            composed_.clear();
        composed_.insert(key, icon);
        return icon;
    }
    // May be reached on each call while the favicon is missing; loadFavicon itself turns away
    // repeats.
    loadFavicon(*host);
    return {};
}

void TabIcons::find(const Track &t)
{
    Q_ASSERT(isMainThread());
    const QString key = t.key();
    // icon() may ask again before the answer is there; one look-up per track is enough.
    if (pending_.contains(key))
        return;
    const BrowserApp *browser = tabBrowser(playerBundleID(t));
    // Nothing is recorded for a browser that is not running, so a later call tries again.
    if (!browser || !options_.isRunning(QString::fromLatin1(browser->bundle)))
        return;
    pending_.insert(key);
    // The task works on copies, since this object may be gone while it waits in the queue. `self`
    // is tested only back on the main thread, where the caches are also changed.
    lookupQueue().async([self = QPointer(this), lookup = options_.lookup, browser = *browser, t, key] {
        // A failed look-up becomes an empty text and is stored as such, so the track is not looked
        // up again at each call to icon().
        const QString host = lookup(browser, t).value_or(QString());
        runOnMain([self, key, host] {
            if (!self)
                return;
            self->pending_.remove(key);
            // Forgetting all hosts at once bounds the memory; a track still in use is looked up
            // again when its icon is next wanted.
            if (self->hostForTrack_.size() > hostLimit)
                self->hostForTrack_.clear();
            self->hostForTrack_.insert(key, host);
            if (!host.isEmpty())
                self->loadFavicon(host);
            // Sent even when no host was found, because host() now answers differently for this
            // track.
            self->updated();
        });
    });
}

void TabIcons::loadFavicon(const QString &host)
{
    Q_ASSERT(isMainThread());
    // Nothing starts when the favicon is known, is already being fetched, or failed recently
    // enough that the back-off still holds the host back.
    if (favicons_.contains(host) || faviconPending_.contains(host) || !backoff_.mayTry(host, options_.clock->now()))
        return;
    // Marked before the fetch; the completion removes the mark on success and failure alike,
    // otherwise the host could not be tried again.
    faviconPending_.insert(host);
    fetch(options_.candidates(host), 0, [self = QPointer(this), host](std::optional<QImage> favicon) {
        if (!self)
            return;
        self->faviconPending_.remove(host);
        // A failure only feeds the back-off. No signal is sent, as there is nothing new to show.
        if (!favicon) {
            self->backoff_.failed(host, self->options_.clock->now());
            return;
        }
        self->backoff_.succeeded(host);
        if (self->favicons_.size() >= faviconLimit) {
            self->favicons_.clear();
            self->composed_.clear(); // made from the favicons just dropped
        }
        self->favicons_.insert(host, *favicon);
        self->updated();
    });
}

// Tries the addresses in order, one at a time, and completes once on the main thread. With two
// addresses, an error on index 0 leads to index 1; if that body cannot be decoded, index 2 equals
// the size and the answer is none.
void TabIcons::fetch(QList<QUrl> urls, int index, std::function<void(std::optional<QImage>)> completion)
{
    if (index >= urls.size()) {
        runOnMain([completion] { completion(std::nullopt); });
        return;
    }
    QNetworkRequest request(urls[index]);
    request.setTransferTimeout(options_.fetchTimeoutMs);
    request.setRawHeader(QByteArrayLiteral("User-Agent"), PlatformTexts::userAgent());
    QNetworkReply *reply = network_->get(request);
    // The total is -1 while the size is unknown, so the received bytes are checked as well.
    // Aborting still emits `finished`, with an error, so the next address gets its turn.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > maxFaviconBytes || total > maxFaviconBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, urls, index, completion] {
        // Deleted later because this runs inside the reply's own signal; the body is copied out
        // before that happens.
        reply->deleteLater();
        const std::optional<QByteArray> body = usableBody(*reply);
        if (!body) {
            fetch(urls, index + 1, completion);
            return;
        }
        decodeQueue().async([self = QPointer(this), data = *body, urls, index, completion] {
            const QImage favicon = decodeFavicon(data);
            runOnMain([self, favicon, urls, index, completion] {
                if (!self)
                    return;
                // Data that is not a readable image counts like a failed download.
                if (favicon.isNull())
                    self->fetch(urls, index + 1, completion);
                else
                    completion(favicon);
            });
        });
    });
}

QImage TabIcons::compose(const QImage &favicon, const QImage &badge)
{
    return composeTabIcon(favicon, badge);
}

// Called after the caches have changed, so a listener that asks for the icon from within the
// signal already sees the new state.
void TabIcons::updated() { emit learned(); }

} // namespace velmora
