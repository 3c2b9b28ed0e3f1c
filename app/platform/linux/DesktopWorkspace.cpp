// The index of installed desktop entries by id, MPRIS Raise, launching through the entry layer.
#include "platform/linux/DesktopWorkspace.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>

#include "base/Clock.h"
#include "base/SerialQueue.h"
#include "core/BundleAliases.h"

namespace velmora {

namespace {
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
}

std::optional<DesktopWorkspace::App> DesktopWorkspace::Index::find(const QString &bundle)
{
    for (const QString &id : desktopEntriesForBundle(bundle))
        if (auto it = apps.constFind(id); it != apps.constEnd())
            return *it;
    return std::nullopt;
}

void DesktopWorkspace::Index::rebuild()
{
    QHash<QString, App> found;
    for (const QString &dir : dataDirs) {
        const QString apps = dir + QStringLiteral("/applications");
        QDirIterator it(apps, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The desktop-file id: the path below applications/ with "/" as "-", without ".desktop".
            QString id = QDir(apps).relativeFilePath(path);
            id.chop(8);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (found.contains(id))
                continue; // an earlier folder takes precedence
            if (const auto fields = DesktopEntry::read(path); fields && fields->isApplication())
                found.insert(id, App{path, *fields});
        }
    }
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
        rescan = !index_->scanning &&
                 (!index_->indexed || Clock::system().now() - index_->lastScanStart >= kRescanAfterMiss);
    }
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
    if (auto cached = icons_.constFind(bundle); cached != icons_.constEnd())
        return *cached;
    const auto app = lookup(bundle);
    if (!app || app->fields.icon.isEmpty())
        return {};
    // Read here, on the caller's thread, once per identifier: a missing file is not searched again.
    const QImage image = DesktopEntry::iconImage(app->fields.icon, 128, index_->dataDirs);
    icons_.insert(bundle, image);
    return image;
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
    players.removeAll(QStringLiteral("org.mpris.MediaPlayer2.playerctld"));
    players.sort();
    for (const QString &name : players) {
        QDBusMessage get = QDBusMessage::createMethodCall(name, QStringLiteral("/org/mpris/MediaPlayer2"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << QStringLiteral("org.mpris.MediaPlayer2") << QStringLiteral("DesktopEntry");
        const QDBusMessage reply = bus.call(get, QDBus::Block, kBusTimeoutMs);
        QString entry;
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            entry = reply.arguments().first().value<QDBusVariant>().variant().toString();
        if (entry.isEmpty()) { // as Quillfeed does: the bus name stands in
            entry = name.mid(int(qstrlen("org.mpris.MediaPlayer2.")));
            entry = entry.left(entry.indexOf(QStringLiteral(".instance")));
        }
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
        if (!ready)
            index->rebuild();
        std::optional<App> app;
        {
            QMutexLocker lock(&index->mutex);
            app = index->find(bundle);
        }
        if (app)
            DesktopEntry::start(app->path);
    });
}

} // namespace velmora
