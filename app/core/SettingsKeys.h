// The kinds of key Velmora.ini holds, each with its name, default and range or allowed values,
// and the rules that check a stored value when it is read and shape one before it is written.
// Pure: Settings owns the file and declares every key; nothing here touches a file.
#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <span>

namespace velmora {

// The values as the file gives them back (text, or a list of texts), by key name.
using StoredValues = QHash<QString, QVariant>;

// A switch: "true", "yes", "on" and non-zero numbers read as on; "false", "no", "off" and zero as
// off; anything else as the fallback.
struct BoolKey {
    const char *name;
    bool fallback;
};

// A time in seconds; a value outside [least, most] reads as the nearer end, text that is no
// number as the fallback.
struct DoubleKey {
    const char *name;
    double fallback;
    double least;
    double most;
};

// Free text, empty while absent. With `trimmed`, white space and newlines are cut when it is read
// and when it is written. Writing the empty text removes the key.
struct TextKey {
    const char *name;
    bool trimmed;
};

// A word out of `choices`. While absent it reads as `fallback`, or as `olderOff` when the older
// switch `older` is stored as off. A stored word outside the choices reads as stored, so readers
// that look for a choice find none (the settings window shows it as the first choice). Writing a
// word outside the choices puts the key back to its default.
struct ChoiceKey {
    const char *name;
    std::span<const char *const> choices;
    const char *fallback;
    const BoolKey *older;
    const char *olderOff;

    // The position of `word` among the choices; -1 for any other word.
    int indexOf(const QString &word) const;
    // The choice at `index`, which is clamped to the choices.
    QString at(int index) const;
};

// A list of texts, empty while absent, of which the first `most` count. A stored value that is not
// a list of texts (an element that is a number or a map) reads as the empty list.
struct ListKey {
    const char *name;
    int most;
};

// The address of a web service: an http or https address with a host. While absent, or holding
// anything else, it reads as `fallback`; with `mayBeOff`, an empty or malformed value reads as the
// empty address instead (the service off), so a mistyped value never reaches the default service.
struct UrlKey {
    const char *name;
    const char *fallback;
    bool mayBeOff;
};

bool readKey(const BoolKey &key, const StoredValues &values);
double readKey(const DoubleKey &key, const StoredValues &values);
QString readKey(const TextKey &key, const StoredValues &values);
QString readKey(const ChoiceKey &key, const StoredValues &values);
QStringList readKey(const ListKey &key, const StoredValues &values);
QUrl readKey(const UrlKey &key, const StoredValues &values);

// What a write of `value` stores under the key; an invalid QVariant removes the key.
QVariant storedValue(const BoolKey &key, bool value);
QVariant storedValue(const DoubleKey &key, double value);
QVariant storedValue(const TextKey &key, const QString &value);
QVariant storedValue(const ChoiceKey &key, const QString &value);
QVariant storedValue(const ListKey &key, const QStringList &value);
QVariant storedValue(const UrlKey &key, const QUrl &value);

} // namespace velmora
