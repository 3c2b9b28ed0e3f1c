// Site names and tab icons of browser tracks: the host a track plays (its own address, or one
// looked up for a system track and remembered), the site's favicon downloaded over HTTPS, and
// the icon composed with the browser's badge. Main thread only; look-ups run on the
// "velmora.tabicons" queue and downloads on the network loader; nothing is written to disk. A
// host whose favicon could not be had waits before it is asked for again.
#pragma once
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "base/Clock.h"
#include "core/Media.h"
#include "core/RetryBackoff.h"
#include "core/TabBrowsers.h"

class QNetworkAccessManager;

namespace velmora {

class TabIcons : public QObject {
    Q_OBJECT
public:
    // Runs on the tab-icons queue: the host of the page a system track of `browser` plays.
    using Lookup = std::function<std::optional<QString>(const BrowserApp &browser, const Track &track)>;

    struct Options {
        std::function<bool(const QString &bundle)> isRunning; // default: the platform's
        Lookup lookup;                                       // default: the platform's
        std::function<QImage(const QString &bundle)> badge;   // default: the application's icon
        // Where a host's favicon is looked for; default: the site's own address only (the owner
        // adds the favicon service it is configured with).
        std::function<QList<QUrl>(const QString &host)> candidates;
        int fetchTimeoutMs = 6000;                            // an address quiet this long fails
        const Clock *clock = &Clock::system();                // times the waits after failures
    };

    explicit TabIcons(QObject *parent = nullptr);
    explicit TabIcons(Options options, QObject *parent = nullptr);
    ~TabIcons() override;

    // The collaborators; tests replace pieces here before the first use.
    Options &options() { return options_; }

    // The 36 x 36 pt icon of a browser track; a null image for now or for good. May start one
    // look-up or one download.
    QImage icon(const Track &track);
    // "YouTube", or the host without "www."; none when no host is known. Starts nothing.
    std::optional<QString> siteName(const Track &track) const;

    // Starts the look-up of a system track's host, once per track key at a time.
    void find(const Track &track);
    // Downloads the host's favicon, once at a time: the site's own, then the favicon service's.
    // After every candidate failed the host waits 5 s, then twice as long after each further
    // failure, up to 300 s.
    void loadFavicon(const QString &host);
    // Tries urls[index], then the next, until one answers 200 with a picture at least 8 pt wide;
    // `completion` gets it, or none, on the main thread.
    void fetch(QList<QUrl> urls, int index, std::function<void(std::optional<QImage>)> completion);
    static QImage compose(const QImage &favicon, const QImage &badge);

    static constexpr int hostLimit = 50;                 // learned hosts; emptied before the 52nd
    static constexpr int faviconLimit = 50;              // favicons and composed icons held; emptied
                                                         // wholesale before storing the 51st
    static constexpr qint64 maxFaviconBytes = 1 << 20;   // larger answers are dropped

    // Read-only views for diagnostics and tests.
    const QHash<QString, QString> &hostForTrack() const { return hostForTrack_; }
    const QSet<QString> &pending() const { return pending_; }
    const QHash<QString, QImage> &favicons() const { return favicons_; }
    const QSet<QString> &faviconPending() const { return faviconPending_; }
    const QHash<QString, QImage> &composed() const { return composed_; }
    const RetryBackoff &backoff() const { return backoff_; }

signals:
    // A host or a favicon was learned: what `icon` and `siteName` answer may have changed.
    void learned();

private:
    // The host of a track's page: its own address, or the learned one; none when not yet known.
    std::optional<QString> host(const Track &track) const;
    void updated();

    Options options_;
    QHash<QString, QString> hostForTrack_; // by track key; "" when a look-up found nothing
    QSet<QString> pending_;                // track keys being looked up
    QHash<QString, QImage> favicons_;      // by host
    QSet<QString> faviconPending_;         // hosts being downloaded
    QHash<QString, QImage> composed_;      // by host, "|" and browser identifier
    RetryBackoff backoff_;                 // hosts whose favicon could not be had, by host
    QNetworkAccessManager *network_;
};

} // namespace velmora
