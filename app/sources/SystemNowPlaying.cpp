// The stream process, its line reader, the track and the commands.
#include "sources/SystemNowPlaying.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include "base/Log.h"
#include "base/MainThread.h"
#include "core/AppNames.h"
#include "core/DecimalText.h"
#include "core/SquareImage.h"
#include "platform/ChildProcess.h"
#include "platform/Screens.h"

namespace velmora {

// Bytes of one stream not yet ended by a line feed. Used by one reading thread at a time; the
// owner is only touched on the main thread. Once closed (its owner gone or its stream replaced)
// the reading thread touches nothing of the owner's, its clock included.
struct SystemNowPlaying::Feed : std::enable_shared_from_this<Feed> {
    Feed(SystemNowPlaying *owner, Clock *clock)
        : owner(owner), clock(clock), coverSide(coverPixels(Screens::largestDevicePixelRatio()))
    {
    }
    QPointer<SystemNowPlaying> owner;
    Clock *clock;
    const int coverSide; // read on the main thread when the feed is made
    QByteArray buffer;
    bool skipping = false; // inside a line that outgrew kMaxLineBytes: dropped up to its end
    std::mutex mutex;      // held while a chunk is handled, so close() waits for that chunk alone
    bool closed = false;
    std::optional<NowPlayingItem> sent; // the last item passed to the owner, and when
    double sentAt = -1e300;

    void close()
    {
        std::lock_guard guard(mutex);
        closed = true;
    }

    void consume(const QByteArray &chunk)
    {
        std::lock_guard guard(mutex);
        if (closed)
            return;
        buffer.append(chunk);
        qsizetype end;
        while ((end = buffer.indexOf('\n')) >= 0) {
            const QByteArray line = buffer.left(end);
            buffer.remove(0, end + 1);
            if (!skipping)
                handle(line);
            skipping = false;
        }
        if (buffer.size() > kMaxLineBytes) {
            buffer.clear();
            skipping = true;
        }
    }

    void handle(const QByteArray &line)
    {
        const double now = clock->now();
        std::optional<NowPlayingLine> parsed = parseNowPlayingLine(line, now);
        if (!parsed)
            return;
        QImage image;
        if (!parsed->art.isEmpty())
            image = decodeCoverImage(parsed->art, coverSide);
        // Most lines only confirm what the owner holds (the time moved on as expected). Those wake
        // the main thread only every few seconds, which keeps the owner's item well short of stale.
        if (image.isNull() && !nowPlayingNews(sent, parsed->item) && now - sentAt < kNowPlayingStaleAfter / 2)
            return;
        sent = parsed->item;
        sentAt = now;
        // Holding the feed keeps its identity unique until the owner has compared it.
        runOnMain([owner = owner, from = shared_from_this(), item = std::move(parsed->item), hash = parsed->artHash, image] {
            if (owner)
                owner->deliver(from.get(), item, hash, image);
        });
    }
};

const QString &SystemNowPlaying::perlProgram()
{
    static const QString program = QStringLiteral(
        "use DynaLoader; my $l = DynaLoader::dl_load_file($ARGV[0], 0) or die DynaLoader::dl_error();\n"
        "my $s = DynaLoader::dl_find_symbol($l, $ARGV[1]) or die \"missing $ARGV[1]\";\n"
        "DynaLoader::dl_install_xsub(\"main::f\", $s); main::f();");
    return program;
}

QString SystemNowPlaying::helperPath()
{
    const QFileInfo library(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/velmora/Quillfeed.so"));
    return library.isFile() ? library.canonicalFilePath() : QString();
}

SystemNowPlaying::SystemNowPlaying(QObject *parent) : SystemNowPlaying(Options(), parent) {}

SystemNowPlaying::SystemNowPlaying(Options options, QObject *parent)
    : QObject(parent),
      libraryPath_(options.libraryPath.isEmpty() || !QFileInfo(options.libraryPath).isFile() ? QString()
                                                                                             : options.libraryPath),
      clock_(*options.clock),
      perlPath_(options.perlPath),
      feed_(std::make_shared<Feed>(this, options.clock))
{
}

SystemNowPlaying::~SystemNowPlaying()
{
    std::lock_guard guard(lock_);
    if (process_)
        process_->terminate();
    feed_->close(); // its reading thread may outlive this object and the clock
}

void SystemNowPlaying::ensureRunning()
{
    std::lock_guard guard(lock_);
    if (process_ && process_->isRunning())
        return;
    const double now = clock_.now();
    if (now < restartAt_)
        return;
    if (libraryPath_.isEmpty())
        return;
    restartAt_ = now + kRestartDelay;

    // A fresh buffer per stream: a dead stream's unfinished line must not prefix the next one.
    auto feed = std::make_shared<Feed>(this, &clock_);
    QString error;
    auto child = StreamingChild::start(perlPath_, {QStringLiteral("-e"), perlProgram(), libraryPath_, QStringLiteral("np_stream")},
                                       [feed](const QByteArray &chunk) { feed->consume(chunk); }, &error);
    if (!child) {
        logLine(QStringLiteral("Quillfeed failed to start: ") + error);
        return;
    }
    process_ = std::move(child);
    feed_->close();
    feed_ = std::move(feed);
}

void SystemNowPlaying::stop()
{
    std::lock_guard guard(lock_);
    if (process_)
        process_->terminate();
    process_.reset();
    // Lines of the ended stream still on their way are dropped with its feed.
    feed_->close();
    feed_ = std::make_shared<Feed>(this, &clock_);
    latest_.reset();
}

void SystemNowPlaying::consume(const QByteArray &chunk)
{
    feed_->consume(chunk);
}

void SystemNowPlaying::deliver(const Feed *from, std::optional<NowPlayingItem> item, qint64 artHash, QImage image)
{
    if (from != feed_.get())
        return;
    if (!image.isNull()) {
        if (artwork_.size() >= kArtworkLimit)
            artwork_.clear();
        artwork_.insert(artHash, image);
    }
    const bool news = nowPlayingNews(latest_, item);
    latest_ = std::move(item);
    if (news)
        emit changed();
}

std::optional<Track> SystemNowPlaying::track() const
{
    return systemTrack(latest_, clock_.now());
}

QImage SystemNowPlaying::image(qint64 artHash) const
{
    return artwork_.value(artHash);
}

void SystemNowPlaying::send(const QString &command, std::optional<double> arg)
{
    if (libraryPath_.isEmpty())
        return;
    QMap<QString, QString> environment{{QStringLiteral("NP_CMD"), command}};
    // Without a number, an NP_ARG inherited from our own environment must not reach the command.
    environment.insert(QStringLiteral("NP_ARG"), arg ? shortestDecimalText(*arg) : QString());
    spawnDetached(perlPath_, {QStringLiteral("-e"), perlProgram(), libraryPath_, QStringLiteral("np_command")},
                  environment);
}

QString SystemNowPlaying::appName(const QString &bundle, Workspace &workspace)
{
    if (const auto name = workspace.displayName(bundle))
        return cleanedAppName(*name);
    return fallbackAppName(bundle);
}

QImage SystemNowPlaying::appIcon(const QString &bundle, Workspace &workspace)
{
    return workspace.icon(bundle);
}

void SystemNowPlaying::activate(const QString &bundle, Workspace &workspace)
{
    workspace.activate(bundle);
}

} // namespace velmora
