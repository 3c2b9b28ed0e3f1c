// Desktop entries on Linux: the entry file, an icon from the XDG icon folders, a detached start.
// All file access and the process start run on the "velmora.apps" queue, never on the main thread.
#include "platform/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "base/Log.h"
#include "base/MainThread.h"
#include "base/SerialQueue.h"
#include "core/DesktopEntryText.h"

namespace velmora::DesktopEntry {

namespace {

// Both public calls hand their work to one serial queue, so loads and launches run one after
// another in the order they were asked for. load() starts with a name taken from the path,
// replaces it and adds an icon where the entry file offers them, and hands the result to the main
// thread. launch() turns the entry into an argument list and starts it; a failure shows only in
// the log.
SerialQueue &queue()
{
    return SerialQueue::shared("velmora.apps");
}

QStringList dataDirs()
{
    QStringList dirs;
    const QString home = qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
    dirs << home;
    const QString system = qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    dirs << system.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return dirs;
}

QString findIconFile(const QString &icon)
{
    if (icon.isEmpty())
        return {};
    if (QFileInfo(icon).isAbsolute())
        return QFileInfo::exists(icon) ? icon : QString();
    // The first hit wins, so the order is the preference, but the folder counts before the size: a
    // 32x32 icon in the user's folder beats a 64x64 one in /usr/share.
    static const char *sizes[] = {"64x64", "48x48", "128x128", "96x96", "256x256", "32x32", "512x512", "scalable"};
    static const char *exts[] = {".png", ".xpm", ".svg"};
    for (const QString &dir : dataDirs()) {
        for (const char *size : sizes)
            for (const char *ext : exts) {
                const QString f = dir + QStringLiteral("/icons/hicolor/") + QLatin1String(size) + QStringLiteral("/apps/") + icon + QLatin1String(ext);
                if (QFileInfo::exists(f))
                    return f;
            }
        for (const char *ext : exts) {
            const QString f = dir + QStringLiteral("/pixmaps/") + icon + QLatin1String(ext);
            if (QFileInfo::exists(f))
                return f;
        }
    }
    return {};
}

std::optional<DesktopEntryFields> readEntry(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most 1 MiB is read, which bounds the memory a huge file can take.
    return readDesktopEntryFields(QString::fromUtf8(file.read(1 << 20)));
}

} // namespace

void load(const QString &path, std::function<void(const Info &)> done)
{
    queue().async([path, done = std::move(done)] {
        Info info;
        info.name = desktopEntryFallbackName(path);
        if (const auto entry = readEntry(path)) {
            if (!entry->name.isEmpty())
                info.name = entry->name;
            QImage image(findIconFile(entry->icon));
            // The shape is kept: a 64 x 32 image becomes 30 x 15.
            if (!image.isNull())
                info.icon = image.scaled(30, 30, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        // Reached for an unreadable entry too, so the caller still gets the fallback name.
        runOnMain([done, info] { done(info); });
    });
}

void launch(const QString &path)
{
    queue().async([path] {
        const auto entry = readEntry(path);
        const QStringList args = entry ? desktopExecArguments(*entry, path) : QStringList();
        // An unreadable entry also ends here with an empty list, so `entry` is set wherever its
        // workDir is used below.
        if (args.isEmpty()) {
            logLine(QStringLiteral("Launcher: cannot start ") + path);
            return;
        }
        if (!QProcess::startDetached(args.first(), args.mid(1), entry->workDir))
            logLine(QStringLiteral("Launcher: cannot start ") + path);
    });
}

} // namespace velmora::DesktopEntry
