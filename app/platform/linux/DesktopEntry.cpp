// Desktop entries on Linux: the XDG data folders, the entry file, an icon from the XDG icon
// folders, a detached start without a shell. The launcher's load and launch run all of it on the
// "velmora.apps" queue, never on the main thread.
#include "platform/linux/DesktopEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "base/Log.h"
#include "base/MainThread.h"
#include "base/SerialQueue.h"
#include "platform/linux/IconTheme.h"

namespace velmora::DesktopEntry {

namespace {

constexpr qint64 kMaxEntryBytes = 256 * 1024; // real entries are a few KiB

SerialQueue &queue()
{
    return SerialQueue::shared("velmora.apps");
}

// `args` is never empty.
bool startDetached(const QStringList &args, const QString &workDir)
{
    // The program's own output is no line of Velmora's log.
    QProcess process;
    process.setProgram(args.first());
    process.setArguments(args.mid(1));
    process.setWorkingDirectory(workDir);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

} // namespace

QStringList dataDirs()
{
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    const QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    QStringList dirs{home.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : home};
    dirs << (system.isEmpty() ? QStringList{QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")}
                              : system.split(QLatin1Char(':'), Qt::SkipEmptyParts));
    return dirs;
}

QString locate(const QString &fileName, const QStringList &dirs)
{
    for (const QString &dir : dirs) {
        const QString path = dir + QStringLiteral("/applications/") + fileName;
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QList<InstalledApp> installedApplications(const QStringList &dirs)
{
    QList<InstalledApp> found;
    QSet<QString> seen;
    for (const QString &dir : dirs) {
        const QString apps = dir + QStringLiteral("/applications");
        QStringList paths;
        QDirIterator it(apps, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << it.next();
        paths.sort(); // the same order on every scan
        for (const QString &path : paths) {
            QString id = QDir(apps).relativeFilePath(path);
            id.chop(8);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seen.contains(id))
                continue; // an earlier folder takes precedence
            seen.insert(id);
            if (const auto fields = read(path); fields && fields->isApplication())
                found << InstalledApp{id, path, *fields};
        }
    }
    return found;
}

std::optional<DesktopEntryFields> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(kMaxEntryBytes + 1);
    if (bytes.size() > kMaxEntryBytes)
        return std::nullopt;
    return readDesktopEntryFields(QString::fromUtf8(bytes));
}

QImage iconImage(const QString &icon, int size, const QStringList &dirs)
{
    return IconTheme::load(IconTheme::find(icon, size, dirs), size);
}

bool start(const QString &path)
{
    const auto entry = read(path);
    const QStringList args = entry ? desktopExecArguments(*entry, path) : QStringList();
    return !args.isEmpty() && startDetached(args, entry->workDir);
}

bool startFirst(const QStringList &fileNames)
{
    for (const QString &name : fileNames) {
        const QString path = locate(name);
        const auto entry = path.isEmpty() ? std::nullopt : read(path);
        const QStringList args = entry ? desktopExecArguments(*entry, path) : QStringList();
        if (!args.isEmpty()) // the first installed entry with a usable command
            return startDetached(args, entry->workDir);
    }
    return false;
}

void load(const QString &path, std::function<void(const Info &)> done)
{
    queue().async([path, done = std::move(done)] {
        Info info;
        info.name = desktopEntryFallbackName(path);
        if (const auto entry = read(path)) {
            if (!entry->name.isEmpty())
                info.name = entry->name;
            info.icon = iconImage(entry->icon, 30);
        }
        runOnMain([done, info] { done(info); });
    });
}

void launch(const QString &path)
{
    queue().async([path] {
        if (!start(path))
            logLine(QStringLiteral("Launcher: cannot start ") + path);
    });
}

} // namespace velmora::DesktopEntry
