// The XDG autostart entry: written whole through a temporary file (never half an entry), removed
// when switched off. The file work runs on its own queue; answers come back on the main thread.
#include "platform/linux/XdgLoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "base/MainThread.h"
#include "base/SerialQueue.h"
#include "core/AutostartEntry.h"

namespace velmora {

namespace {
// Turns the login entry on or off as one file and reads its state back from that file, with no
// cached flag. The asynchronous calls run the synchronous ones on a shared serial queue, so a read
// queued after a write sees its result, then hand the answer to the main thread.
constexpr qint64 kMaxEntryBytes = 64 * 1024;

SerialQueue &queue() { return SerialQueue::shared("velmora.loginitem"); }
} // namespace

std::unique_ptr<LoginItem> LoginItem::create() { return std::make_unique<XdgLoginItem>(); }

XdgLoginItem::XdgLoginItem(QString executable, QString folder)
    : executable_(executable.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(executable)),
      folder_(folder.isEmpty() ? defaultFolder() : std::move(folder))
{
}

QString XdgLoginItem::defaultFolder()
{
    // Unset and empty look the same here, and both fall back to .config in the home folder.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    return (config.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : config) + QStringLiteral("/autostart");
}

QString XdgLoginItem::entryPath() const { return folder_ + QLatin1Char('/') + QLatin1String(autostartFileName); }

void XdgLoginItem::readEnabled(std::function<void(bool)> done)
{
    // The job works on its own copy of the item, so the original may be destroyed before it runs.
    queue().async([item = *this, done = std::move(done)]() mutable {
        const bool enabled = item.isEnabledNow();
        runOnMain([done = std::move(done), enabled] { done(enabled); });
    });
}

void XdgLoginItem::setEnabled(bool on, std::function<void(std::optional<QString>)> done)
{
    queue().async([item = *this, on, done = std::move(done)]() mutable {
        auto error = item.applyNow(on);
        runOnMain([done = std::move(done), error = std::move(error)] { done(error); });
    });
}

bool XdgLoginItem::isEnabledNow() const
{
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Asking for one byte past the limit exposes an oversized file: 65536 bytes still pass, 65537
    // count as switched off.
    const QByteArray bytes = file.read(kMaxEntryBytes + 1);
    return bytes.size() <= kMaxEntryBytes && autostartEntryEnabled(QString::fromUtf8(bytes));
}

std::optional<QString> XdgLoginItem::applyNow(bool on) const
{
    const QString path = entryPath();
    if (!on) {
        QFile file(path);
        // An entry that is already absent counts as success, so switching off twice reports no
        // error.
        if (!file.exists() || file.remove())
            return std::nullopt;
        return QStringLiteral("%1 could not be removed: %2").arg(path, file.errorString());
    }
    // Built before the disk is touched, so a refused path leaves an existing entry as it was.
    const auto text = autostartEntryText(executable_);
    if (!text)
        return QStringLiteral("The path of Velmora's program (%1) cannot be written in a login entry.").arg(executable_);
    if (!QDir().mkpath(folder_))
        return QStringLiteral("The folder %1 could not be created.").arg(folder_);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("%1 could not be written: %2").arg(path, file.errorString());
    file.write(text->toUtf8());
    // QSaveFile remembers a failed write, so commit reports it too and the old entry stays in
    // place.
    if (!file.commit())
        return QStringLiteral("%1 could not be written: %2").arg(path, file.errorString());
    return std::nullopt;
}

} // namespace velmora
