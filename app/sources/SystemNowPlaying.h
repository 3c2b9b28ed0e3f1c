// The system's Now Playing source: keeps one perl process running Quillfeed's np_stream, reads
// its JSON lines off the main thread, tells `changed` when a line is news, and starts one short
// np_command process per command. It never waits for a child process on the main thread and never
// loads Quillfeed itself.
#pragma once
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

#include "base/Clock.h"
#include "core/Media.h"
#include "core/NowPlayingLine.h"
#include "platform/Workspace.h"

namespace velmora {

class StreamingChild;

class SystemNowPlaying : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString libraryPath = helperPath(); // empty: absent
        Clock *clock = &Clock::system();
        QString perlPath = QStringLiteral("/usr/bin/perl");
    };

    explicit SystemNowPlaying(QObject *parent = nullptr);
    explicit SystemNowPlaying(Options options, QObject *parent = nullptr);
    ~SystemNowPlaying() override; // ends the stream process it started

    // <executable's folder>/../lib/velmora/Quillfeed.so when that file exists, else empty.
    static QString helperPath();
    // The three-line DynaLoader program perl runs with "-e".
    static const QString &perlProgram();

    // Main thread. Starts the stream unless it runs, or was started less than 5 s ago.
    void ensureRunning();
    // Main thread. Ends the stream and forgets the latest item.
    void stop();

    // Main thread. The current system track; none without a fresh item (6 s).
    std::optional<Track> track() const;
    // Main thread. The artwork stored under that hash; null when none.
    QImage image(qint64 artHash) const;
    const std::optional<NowPlayingItem> &latest() const { return latest_; }
    int artworkCount() const { return int(artwork_.size()); }

    // Runs one command ("toggle", "next", "previous", "seek" with seconds) through np_command.
    // Returns at once.
    void send(const QString &command, std::optional<double> arg = std::nullopt);

    // Feeds received stream bytes (the reading thread does this; tests call it directly).
    // Complete lines are parsed here; their results reach the main thread later.
    void consume(const QByteArray &chunk);

    // Type-level services keyed by an application identifier.
    static QString appName(const QString &bundle, Workspace &workspace = Workspace::shared());
    static QImage appIcon(const QString &bundle, Workspace &workspace = Workspace::shared());
    static void activate(const QString &bundle, Workspace &workspace = Workspace::shared());

    // The artwork store is emptied when a new image arrives while it holds this many.
    static constexpr int kArtworkLimit = 21;
    // Longer than any line Quillfeed writes (4 MiB of artwork as Base64 plus capped texts); a
    // longer one is dropped whole rather than held.
    static constexpr qsizetype kMaxLineBytes = 8 * 1024 * 1024;
    static constexpr double kRestartDelay = 5.0;

signals:
    // A line told something new (core/NowPlayingLine: nowPlayingNews).
    void changed();

private:
    struct Feed;
    void deliver(const Feed *from, std::optional<NowPlayingItem> item, qint64 artHash, QImage image);

    const QString libraryPath_;
    Clock &clock_;
    const QString perlPath_;

    std::mutex lock_; // guards process_ and restartAt_
    std::shared_ptr<StreamingChild> process_;
    double restartAt_ = -1e300;

    std::shared_ptr<Feed> feed_; // the bytes of the current stream; a new one per stream
    std::optional<NowPlayingItem> latest_;
    QHash<qint64, QImage> artwork_;
};

} // namespace velmora
