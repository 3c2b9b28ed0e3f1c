// The read and write rules of each kind of settings key.
#include "core/SettingsKeys.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/SiteAddress.h"

namespace velmora {

namespace {
// Reads each kind of key out of the stored values and shapes values for writing. The readKey
// overloads look a key up through find, whose null result means the key is absent, then convert
// what is stored or use the key's default. The storedValue overloads go the other way, and an
// invalid QVariant from them stands for removing the key. No state is kept here; the pointer from
// find leads into the caller's hash and must not outlive a change to it.
const QVariant *find(const char *name, const StoredValues &values)
{
    const auto found = values.constFind(QString::fromLatin1(name));
    return found == values.cend() ? nullptr : &found.value();
}

// INI files hand values back as text: "true"/"yes"/"on" and "false"/"no"/"off" in any case and
// numbers read as a person would expect; other text is no switch at all.
std::optional<bool> readBool(const QVariant &v)
{
    // Texts are read by hand below because QVariant's own conversion would take a text such as
    // "off" as true.
    if (v.typeId() != QMetaType::QString)
        return v.canConvert<bool>() ? std::optional<bool>(v.toBool()) : std::nullopt;
    const QString s = v.toString().trimmed().toLower();
    for (const char *on : {"true", "yes", "on"})
        if (s == QLatin1String(on))
            return true;
    for (const char *off : {"false", "no", "off"})
        if (s == QLatin1String(off))
            return false;
    bool isNumber = false;
    const double n = s.toDouble(&isNumber);
    // "0.0" gives off and "2" gives on; an empty text is not a number and gives none, so the
    // caller's default applies.
    return isNumber ? std::optional<bool>(n != 0) : std::nullopt;
}

// Every element of a list read back from the file, or none when one is not a text.
std::optional<QStringList> texts(const QVariant &stored)
{
    switch (stored.typeId()) {
    case QMetaType::QString: // a one-element list comes back as plain text
        return QStringList{stored.toString()};
    case QMetaType::QStringList:
        return stored.toStringList();
    case QMetaType::QVariantList: {
        QStringList list;
        for (const QVariant &element : stored.toList()) {
            // One element of another type rejects the whole list instead of being skipped.
            if (element.typeId() != QMetaType::QString)
                return std::nullopt;
            list << element.toString();
        }
        return list;
    }
    default:
        return std::nullopt;
    }
}
} // namespace

int ChoiceKey::indexOf(const QString &word) const
{
    // The comparison is exact, so a word in different case is not found.
    const auto found = std::find_if(choices.begin(), choices.end(),
                                    [&word](const char *choice) { return word == QLatin1String(choice); });
    return found == choices.end() ? -1 : int(found - choices.begin());
}

QString ChoiceKey::at(int index) const
{
    // With three choices, index 7 gives the last and -1 the first. The choices must not be empty,
    // or the upper bound would fall below the lower one.
    return QString::fromLatin1(choices[std::clamp(index, 0, int(choices.size()) - 1)]);
}

bool readKey(const BoolKey &key, const StoredValues &values)
{
    const QVariant *stored = find(key.name, values);
    // An absent key and an unreadable value both arrive here as an empty optional, so one value_or
    // covers them.
    return (stored ? readBool(*stored) : std::nullopt).value_or(key.fallback);
}

double readKey(const DoubleKey &key, const StoredValues &values)
{
    const QVariant *stored = find(key.name, values);
    if (!stored)
        return key.fallback;
    bool isNumber = false;
    const double seconds = stored->toString().trimmed().toDouble(&isNumber);
    // The text "nan" parses as a number and would pass through the clamp unchanged, so it is
    // turned away here. An infinite value needs no such test, since the clamp brings it to an end
    // of the range.
    if (!isNumber || std::isnan(seconds))
        return key.fallback;
    return std::clamp(seconds, key.least, key.most);
}

QString readKey(const TextKey &key, const StoredValues &values)
{
    const QVariant *stored = find(key.name, values);
    const QString text = stored ? stored->toString() : QString();
    return key.trimmed ? text.trimmed() : text;
}

QString readKey(const ChoiceKey &key, const StoredValues &values)
{
    if (const QVariant *stored = find(key.name, values))
        return stored->toString();
    // The older switch is consulted only when this key is absent. With "rightSide" missing and
    // "showStats" stored as "false", the result is "none"; a key without an older switch goes
    // straight to its fallback.
    const bool olderOff = key.older && !readKey(*key.older, values);
    return QString::fromLatin1(olderOff ? key.olderOff : key.fallback);
}

QStringList readKey(const ListKey &key, const StoredValues &values)
{
    const QVariant *stored = find(key.name, values);
    const std::optional<QStringList> list = stored ? texts(*stored) : std::nullopt;
    return list ? list->mid(0, key.most) : QStringList();
}

QUrl readKey(const UrlKey &key, const StoredValues &values)
{
    const QVariant *stored = find(key.name, values);
    // Absence gives the default even for a key that may be off; only a value that is present can
    // switch the service off.
    if (!stored)
        return QUrl(QString::fromLatin1(key.fallback));
    const QString address = pageAddress(stored->toString().trimmed());
    if (!address.isEmpty())
        return QUrl(address);
    return key.mayBeOff ? QUrl() : QUrl(QString::fromLatin1(key.fallback));
}

QVariant storedValue(const BoolKey &, bool value) { return value; }
QVariant storedValue(const DoubleKey &, double value) { return value; }

QVariant storedValue(const TextKey &key, const QString &value)
{
    const QString text = key.trimmed ? value.trimmed() : value;
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant storedValue(const ChoiceKey &key, const QString &value)
{
    return key.indexOf(value) < 0 ? QVariant() : QVariant(value);
}

// An empty list still yields a valid QVariant, so unlike an empty text it does not ask for the
// key's removal.
QVariant storedValue(const ListKey &key, const QStringList &value) { return value.mid(0, key.most); }

QVariant storedValue(const UrlKey &key, const QUrl &value)
{
    // The empty text is a valid QVariant and keeps the key present, which readKey needs to report
    // the service as off. An invalid one would remove the key and bring the default address back.
    if (value.isEmpty())
        return key.mayBeOff ? QVariant(QString()) : QVariant();
    return value.toString();
}

} // namespace velmora
