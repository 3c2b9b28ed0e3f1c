// The index of installed desktop entries by id, MPRIS Raise, launching through the entry layer.
#include "platform/linux/DesktopWorkspace.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QRegularExpression>

#include "base/Clock.h"
#include "base/MainThread.h"
#include "base/SerialQueue.h"
#include "core/BundleAliases.h"
#include "core/PlayerIdentity.h"
#include "platform/linux/IconTheme.h"

namespace velmora {

namespace {
// Look-ups read the index under its mutex and never scan themselves: a miss may queue a scan and
// returns none, and a later call finds the result. The icon cache takes no lock; files are decoded
// on the queue, but results are stored on the main thread, so icon() belongs there too. activate()
// does all its work on the queue, trying a running MPRIS player before the desktop entry.
constexpr double kRescanAfterMiss = 30.0;
constexpr int kBusTimeoutMs = 1500;

SerialQueue &queue()
{
    return SerialQueue::shared("velmora.workspace");
}
} // namespace

Workspace &Workspace::shared()
{
    static DesktopWorkspace *workspace = new DesktopWorkspace(); // lives for the whole process
    return *workspace;
}

DesktopWorkspace::DesktopWorkspace(QStringList dataDirs)
    : index_(std::make_shared<Index>(std::move(dataDirs)))
{
    if (isMainThread())
        IconTheme::rememberUserTheme(); // the queue cannot ask Qt for it later
}

std::optional<DesktopWorkspace::App> DesktopWorkspace::Index::find(const QString &bundle)
{
    // The caller holds the mutex. The first candidate id that is installed wins, and it is
    // returned as a copy, which stays valid when rebuild() swaps the table.
    for (const QString &id : desktopEntriesForBundle(bundle))
        if (auto it = apps.constFind(id); it != apps.constEnd())
            return *it;
    return std::nullopt;
}

void DesktopWorkspace::Index::rebuild()
{
    QHash<QString, App> found;
    for (const DesktopEntry::InstalledApp &app : DesktopEntry::installedApplications(dataDirs))
        found.insert(app.id, App{app.path, app.fields});
    // The slow folder scan above runs without the lock, so look-ups go on using the old table;
    // table and flags then change together.
    QMutexLocker lock(&mutex);
    apps = std::move(found);
    indexed = true;
    scanning = false;
}

void DesktopWorkspace::refresh()
{
    {
        QMutexLocker lock(&index_->mutex);
        if (index_->scanning)
            return;
        // Set before the job is queued, so further calls return early until rebuild() clears it.
        index_->scanning = true;
        index_->lastScanStart = Clock::system().now();
    }
    queue().async([index = index_] { index->rebuild(); });
}

bool DesktopWorkspace::indexed() const
{
    QMutexLocker lock(&index_->mutex);
    return index_->indexed;
}

std::optional<DesktopWorkspace::App> DesktopWorkspace::lookup(const QString &bundle)
{
    bool rescan = false;
    {
        QMutexLocker lock(&index_->mutex);
        if (index_->indexed)
            if (auto entry = index_->find(bundle))
                return entry;
        // Without a finished index a scan is due at once. With one, a miss 10 s after the last
        // scan began starts nothing, and a miss after 30 s does, so unknown identifiers cannot
        // cause constant scanning.
        rescan = !index_->scanning &&
                 (!index_->indexed || Clock::system().now() - index_->lastScanStart >= kRescanAfterMiss);
    }
    // refresh() locks the same non-recursive mutex, so calling it inside the block above would
    // deadlock.
    if (rescan)
        refresh();
    return std::nullopt;
}

std::optional<QString> DesktopWorkspace::displayName(const QString &bundle)
{
    const auto app = lookup(bundle);
    if (!app || app->fields.name.isEmpty())
        return std::nullopt;
    return app->fields.name;
}

QImage DesktopWorkspace::icon(const QString &bundle)
{
    Icons &icons = *icons_;
    if (auto cached = icons.images.constFind(bundle); cached != icons.images.constEnd())
        return *cached;
    if (icons.loading.contains(bundle))
        return {};
    // Read before the look-up on purpose: if a scan finished between the two in the other order, a
    // miss from the unfinished index would be remembered as final.
    const bool ready = indexed();
    const auto app = lookup(bundle);
    if (!app) {
        if (ready) // a miss of a finished index is remembered too; before it, nothing is known yet
            store(icons_, bundle, QImage());
        return {};
    }
    // The file is found and decoded on the queue; the next look-up after it arrived shows it.
    icons.loading.insert(bundle);
    // The weak pointer lets the cache go while a job is pending; the image is then discarded.
    queue().async([weakIcons = std::weak_ptr<Icons>(icons_), bundle, name = app->fields.icon, dirs = index_->dataDirs] {
        const QImage image = DesktopEntry::iconImage(name, iconSize, dirs);
        runOnMain([weakIcons, bundle, image] {
            if (auto icons = weakIcons.lock()) {
                icons->loading.remove(bundle);
                store(icons, bundle, image);
            }
        });
    });
    return {};
}

void DesktopWorkspace::store(const std::shared_ptr<Icons> &icons, const QString &bundle, const QImage &image)
{
    // A full cache is emptied whole, which bounds its memory; icons still in use are loaded again
    // when asked for.
    if (icons->images.size() >= iconLimit)
        icons->images.clear();
    icons->images.insert(bundle, image);
}

bool DesktopWorkspace::raiseRunning(const QString &bundle)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QDBusReply<QStringList> names = bus.interface()->registeredServiceNames();
    if (!names.isValid())
        return false;
    QStringList players = names.value().filter(QRegularExpression(QStringLiteral("^org\\.mpris\\.MediaPlayer2\\.")));
    // playerctld is a proxy for other players, so it could answer in the name of one of them.
    players.removeAll(QStringLiteral("org.mpris.MediaPlayer2.playerctld"));
    // With several matching players the choice then doesn't depend on the order the bus lists
    // them.
    players.sort();
    for (const QString &name : players) {
        QDBusMessage get = QDBusMessage::createMethodCall(name, QStringLiteral("/org/mpris/MediaPlayer2"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << QStringLiteral("org.mpris.MediaPlayer2") << QStringLiteral("DesktopEntry");
        // Blocks up to 1.5 s for each player, so two silent ones cost 3 s; an error or timeout
        // leaves `entry` empty.
        const QDBusMessage reply = bus.call(get, QDBus::Block, kBusTimeoutMs);
        QString entry;
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            entry = reply.arguments().first().value<QDBusVariant>().variant().toString();
        if (entry.isEmpty()) // as Quillfeed does: the bus name stands in
            entry = desktopEntryFromBusName(name);
        if (bundleForDesktopEntry(entry) != bundle)
            continue;
        QDBusMessage raise = QDBusMessage::createMethodCall(name, QStringLiteral("/org/mpris/MediaPlayer2"),
                                                            QStringLiteral("org.mpris.MediaPlayer2"),
                                                            QStringLiteral("Raise"));
        bus.call(raise, QDBus::Block, kBusTimeoutMs);
        return true; // the first one found; others are left alone
    }
    return false;
}

void DesktopWorkspace::activate(const QString &bundle)
{
    queue().async([index = index_, bundle] {
        if (raiseRunning(bundle))
            return;
        bool ready = false;
        {
            QMutexLocker lock(&index->mutex);
            ready = index->indexed;
        }
        // The scan runs right here because this job occupies the serial queue: one queued by
        // refresh() could not start until it ends.
        if (!ready)
            index->rebuild();
        std::optional<App> app;
        {
            // The entry is copied out and the lock released before the process starts, so look-ups
            // do not wait for it.
            QMutexLocker lock(&index->mutex);
            app = index->find(bundle);
        }
        if (app)
            DesktopEntry::start(app->path);
    });
}

} // namespace velmora
