// Settings over an INI file. The snapshot holds every value in the form the file gives back
// (text, or a list of texts), so a value read again after our own write compares equal.
#include "core/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>

#include "base/MainThread.h"
#include "base/SerialQueue.h"

namespace velmora {

namespace {
// One form for a value, whether written here or read back from the file (which gives text, a
// list of texts, or, within this process, what was written): texts stay, a one-element list of
// texts is its text, numbers and switches become their text.
QVariant asStored(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QStringList: {
        const QStringList list = v.toStringList();
        return list.size() == 1 ? QVariant(list.first()) : v;
    }
    case QMetaType::QVariantList:
    case QMetaType::QString:
        return v;
    default:
        return v.canConvert<QString>() ? QVariant(v.toString()) : v;
    }
}

StoredValues readAll(const QString &fileName)
{
    QSettings file(fileName, QSettings::IniFormat);
    file.sync(); // reads the file again when it changed since this process last read it
    StoredValues values;
    for (const QString &key : file.allKeys())
        values.insert(key, asStored(file.value(key)));
    return values;
}
} // namespace

QString Settings::standardFileName()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velmora"), QStringLiteral("Velmora"))
        .fileName();
}

Settings::Settings(const QString &fileName, QObject *parent)
    : QObject(parent), fileName_(fileName), values_(readAll(fileName)),
      queue_(std::make_unique<SerialQueue>("velmora.settings"))
{
    // The folder is watched for a file made or replaced by an editor: it has to exist.
    QDir().mkpath(QFileInfo(fileName_).absolutePath());
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &Settings::readFile);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &Settings::readFile);
    watch();
}

Settings::~Settings() { flush(); }

void Settings::flush() { queue_->waitUntilIdle(); }

void Settings::setLauncher(const QStringList &paths, const QString &side)
{
    QList<Write> writes{{QString::fromLatin1(apps.name), storedValue(apps, paths)}};
    if (side != value(rightSide)) // a side derived from "showStats" stays derived
        writes << Write{QString::fromLatin1(rightSide.name), storedValue(rightSide, side)};
    write(writes);
}

void Settings::write(const QList<Write> &writes)
{
    QStringList keys;
    QList<Write> changes;
    for (const auto &[key, value] : writes) {
        const QVariant stored = value.isValid() ? asStored(value) : QVariant();
        if (values_.value(key) == stored && values_.contains(key) == stored.isValid())
            continue;
        if (stored.isValid())
            values_.insert(key, stored);
        else
            values_.remove(key);
        keys << key;
        changes << Write{key, value};
    }
    if (keys.isEmpty())
        return;
    ++epoch_; // a read of the file queued before this write no longer tells the whole truth
    queue_->async([self = QPointer(this), file = fileName_, changes] {
        QSettings settings(file, QSettings::IniFormat);
        for (const auto &[key, value] : changes) {
            if (value.isValid())
                settings.setValue(key, value);
            else
                settings.remove(key);
        }
        settings.sync();
        runOnMain([self] {
            if (self)
                self->watch(); // the first write makes the file (and maybe its folder)
        });
    });
    emit changed(keys);
}

void Settings::readFile()
{
    ++epoch_;
    if (reading_)
        return; // the running read's answer is dropped for a newer one, see adopt
    reading_ = true;
    queue_->async([self = QPointer(this), file = fileName_, epoch = epoch_] {
        StoredValues read = readAll(file);
        runOnMain([self, read = std::move(read), epoch] {
            if (self)
                self->adopt(read, epoch);
        });
    });
}

void Settings::adopt(const StoredValues &read, quint64 epoch)
{
    reading_ = false;
    watch(); // a file replaced by a rename has lost its watch
    if (epoch != epoch_) { // written or changed again since: read once more (after those writes)
        readFile();
        return;
    }
    QStringList keys;
    for (auto it = read.cbegin(); it != read.cend(); ++it)
        if (values_.value(it.key()) != it.value() || !values_.contains(it.key()))
            keys << it.key();
    for (auto it = values_.cbegin(); it != values_.cend(); ++it)
        if (!read.contains(it.key()))
            keys << it.key();
    if (keys.isEmpty())
        return;
    values_ = read;
    emit changed(keys);
}

void Settings::watch()
{
    const QFileInfo file(fileName_);
    if (file.exists() && !watcher_.files().contains(fileName_))
        watcher_.addPath(fileName_);
    if (file.dir().exists() && !watcher_.directories().contains(file.absolutePath()))
        watcher_.addPath(file.absolutePath());
}

} // namespace velmora
