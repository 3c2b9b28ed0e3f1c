// Desktop entry parsing and Exec splitting, following the freedesktop.org rules.
#include "core/DesktopEntryText.h"

#include <QStringView>

namespace velmora {

static QString unescapeValue(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != QLatin1Char('\\') || i + 1 >= value.size()) {
            out += c;
            continue;
        }
        const QChar n = value[++i];
        switch (n.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        default: out += QLatin1Char('\\'); out += n; break; // left for the Exec quoting rules
        }
    }
    return out;
}

DesktopEntryFields readDesktopEntryFields(const QString &text)
{
    DesktopEntryFields fields;
    bool inMainGroup = false;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QStringView key = line.left(eq).trimmed();
        const QString value = unescapeValue(line.mid(eq + 1).trimmed());
        if (key == QLatin1String("Name"))
            fields.name = value;
        else if (key == QLatin1String("Icon"))
            fields.icon = value;
        else if (key == QLatin1String("Exec"))
            fields.exec = value;
        else if (key == QLatin1String("Path"))
            fields.workDir = value;
    }
    return fields;
}

static QString expandCodes(const QString &word, const DesktopEntryFields &entry, const QString &path, bool *onlyCodes)
{
    QString out;
    bool sawLiteral = false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QChar c = word[i];
        if (c != QLatin1Char('%') || i + 1 >= word.size()) {
            out += c;
            sawLiteral = true;
            continue;
        }
        const QChar code = word[++i];
        switch (code.unicode()) {
        case '%': out += QLatin1Char('%'); sawLiteral = true; break;
        case 'c': out += entry.name; sawLiteral = true; break;
        case 'k': out += path; sawLiteral = true; break;
        default: break; // %f %F %u %U %d %D %n %N %v %m and unknown codes: nothing to pass
        }
    }
    *onlyCodes = !sawLiteral;
    return out;
}

QStringList desktopExecArguments(const DesktopEntryFields &entry, const QString &entryPath)
{
    // Split on blanks outside double quotes; inside quotes a backslash escapes the next character.
    QList<std::pair<QString, bool>> words; // text, was quoted
    QString current;
    bool inQuotes = false, quoted = false, pending = false;
    const QString &exec = entry.exec;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuotes) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size())
                current += exec[++i];
            else if (c == QLatin1Char('"'))
                inQuotes = false;
            else
                current += c;
        } else if (c == QLatin1Char('"')) {
            inQuotes = quoted = pending = true;
        } else if (c.isSpace()) {
            if (pending)
                words.append({current, quoted});
            current.clear();
            quoted = pending = false;
        } else {
            current += c;
            pending = true;
        }
    }
    if (inQuotes)
        return {};
    if (pending)
        words.append({current, quoted});

    QStringList args;
    for (const auto &[word, wasQuoted] : words) {
        if (wasQuoted) { // field codes are not expanded inside quotes
            args << word;
            continue;
        }
        if (word == QLatin1String("%i")) {
            if (!entry.icon.isEmpty())
                args << QStringLiteral("--icon") << entry.icon;
            continue;
        }
        bool onlyCodes = false;
        const QString expanded = expandCodes(word, entry, entryPath, &onlyCodes);
        if (!onlyCodes)
            args << expanded;
    }
    return args;
}

QString desktopEntryFallbackName(const QString &path)
{
    QString name = path.section(QLatin1Char('/'), -1);
    if (name.endsWith(QLatin1String(".desktop")))
        name.chop(8);
    name.remove(QLatin1String(".app"));
    return name;
}

} // namespace velmora
