// Prefs over QSettings. A QSettings object is made per thread; all objects of the process share
// one in-memory view of the file, so a write is seen by the next read on any thread, and an edit
// of the file made while Velmora runs is read again at the next use.
#include "core/Prefs.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSettings>
#include <memory>

namespace velmora::Prefs {

namespace {
QSettings &store()
{
    thread_local std::unique_ptr<QSettings> settings;
    thread_local std::pair<qint64, QDateTime> seen; // the file's size and time when last read
    if (!settings)
        settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                               QStringLiteral("Velmora"), QStringLiteral("Velmora"));
    // One stat per use; QSettings reads the file again only when asked to sync.
    const QFileInfo file(settings->fileName());
    const std::pair<qint64, QDateTime> stamp{file.exists() ? file.size() : -1, file.lastModified()};
    if (stamp != seen) {
        settings->sync();
        seen = stamp;
    }
    return *settings;
}

bool readBool(const QVariant &v)
{
    // INI files hand values back as text; "true"/"false" and numbers read as a person would expect.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("yes"))
            return true;
        bool isNumber = false;
        const double n = s.toDouble(&isNumber);
        return isNumber && n != 0;
    }
    return v.toBool();
}
} // namespace

bool isPresent(const QString &key) { return store().contains(key); }

bool boolValue(const QString &key, bool fallback)
{
    return isPresent(key) ? readBool(store().value(key)) : fallback;
}

double doubleValue(const QString &key, double fallback)
{
    return isPresent(key) ? store().value(key).toDouble() : fallback;
}

bool boolValue(const BoolKey &key) { return boolValue(QString::fromLatin1(key.name), key.fallback); }
double doubleValue(const DoubleKey &key) { return doubleValue(QString::fromLatin1(key.name), key.fallback); }

QString stringValue(const QString &key, const QString &fallback)
{
    return isPresent(key) ? store().value(key).toString() : fallback;
}

QString rightSide()
{
    const QString key = QString::fromLatin1(rightSideKey);
    if (isPresent(key))
        return store().value(key).toString();
    return boolValue(showStats) ? QStringLiteral("stats") : QStringLiteral("none");
}

QStringList apps()
{
    const QVariant stored = store().value(QString::fromLatin1(appsKey));
    if (!stored.isValid())
        return {};
    if (stored.typeId() == QMetaType::QString) // a one-element list comes back as plain text
        return {stored.toString()};
    if (stored.typeId() == QMetaType::QStringList)
        return stored.toStringList();
    if (stored.typeId() != QMetaType::QVariantList)
        return {};
    QStringList paths;
    for (const QVariant &element : stored.toList()) {
        if (element.typeId() != QMetaType::QString)
            return {};
        paths << element.toString();
    }
    return paths;
}

void setApps(const QStringList &paths) { setStringList(QString::fromLatin1(appsKey), paths.mid(0, maxApps)); }

void setBool(const QString &key, bool value) { store().setValue(key, value); }
void setDouble(const QString &key, double value) { store().setValue(key, value); }
void setString(const QString &key, const QString &value) { store().setValue(key, value); }
void setStringList(const QString &key, const QStringList &value) { store().setValue(key, value); }
void setValue(const QString &key, const QVariant &value) { store().setValue(key, value); }
void remove(const QString &key) { store().remove(key); }

} // namespace velmora::Prefs
