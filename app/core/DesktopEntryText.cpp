// Desktop entry keys and the Exec word rules, following the freedesktop.org rules.
#include "core/DesktopEntryText.h"

#include <QStringView>

#include "core/OutsideText.h"

namespace velmora {

namespace {

// The general string escapes of desktop entry values: \s \n \t \r \\.
QString unescapeValue(QStringView value)
{
    // Works in a single pass, so the result of one escape is never read as the start of another:
    // two backslashes and an "s" give a backslash and an "s", not a space.
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // The last character has nothing after it to escape, so a final backslash is copied as it
        // is.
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

// The separators between Exec words. Line breaks are not among them: one produced by \n in the
// value stays part of its word.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

// Collects the keys without judging them: an entry that is hidden or of another type is still
// returned, and isApplication gives the verdict.
DesktopEntryFields readDesktopEntryFields(const QString &text)
{
    DesktopEntryFields fields;
    bool inMainGroup = false;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        // Trimming also removes the carriage return of a CRLF file, which would otherwise make the
        // header comparison below fail.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Any other header switches reading off until the main group's header comes again.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines without an equals sign and lines that start with one, which have no key.
        if (eq <= 0)
            continue;
        const QStringView key = line.left(eq).trimmed();
        // Trimmed first and unescaped second, so blanks written as \s at either end are kept. For
        // Exec this resolves only the outer layer; desktopExecArguments handles the escapes inside
        // quotes.
        const QString value = unescapeValue(line.mid(eq + 1).trimmed());
        if (key == QLatin1String("Name"))
            fields.name = capOutsideText(value);
        else if (key == QLatin1String("Icon"))
            fields.icon = value;
        else if (key == QLatin1String("Exec"))
            fields.exec = value;
        else if (key == QLatin1String("Path"))
            fields.workDir = value;
        else if (key == QLatin1String("Type"))
            fields.type = value;
        else if (key == QLatin1String("Hidden"))
            fields.hidden = value == QLatin1String("true");
    }
    return fields;
}

// Expects entry.exec as readDesktopEntryFields leaves it. Names and paths put in by %c and %k are
// not scanned again, so a blank in them does not split the argument.
QStringList desktopExecArguments(const DesktopEntryFields &entry, const QString &entryPath)
{
    const QString &exec = entry.exec;
    const qsizetype n = exec.size();
    QStringList args;
    QString word;
    bool started = false; // the word has consumed any character yet
    bool keep = false;    // it holds more than dropped field codes (a quoted "" counts)
    bool inQuotes = false;
    // keep decides, not the length of the word: "" and a %c with an empty name each give an empty
    // argument, while a word of only %U gives none.
    const auto finishWord = [&] {
        if (keep)
            args << word;
        word.clear();
        started = keep = false;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = exec[i];
        // Between quotes a field code is literal: "%c" in quotes passes the two characters, not
        // the name.
        if (inQuotes) {
            if (c == QLatin1Char('"'))
                inQuotes = false;
            else if (c == QLatin1Char('\\') && i + 1 < n && QStringLiteral("\"`$\\").contains(exec[i + 1]))
                word += exec[++i];
            else
                word += c;
            continue;
        }
        if (isBlank(c)) {
            finishWord();
            continue;
        }
        // Read before started is set, because %i needs to know whether anything came before it in
        // the word. In "%U%i" the dropped %U already counts, so no icon is passed.
        const bool wordStart = !started;
        started = true;
        if (c == QLatin1Char('"')) {
            inQuotes = keep = true;
        } else if (c == QLatin1Char('%') && i + 1 < n) {
            switch (exec[++i].unicode()) {
            case '%': word += QLatin1Char('%'); keep = true; break;
            case 'c': word += entry.name; keep = true; break;
            case 'k': word += entryPath; keep = true; break;
            case 'i':
                // Only a word of its own becomes the two arguments "--icon" and the icon.
                if (wordStart && (i + 1 == n || isBlank(exec[i + 1])) && !entry.icon.isEmpty())
                    args << QStringLiteral("--icon") << entry.icon;
                // The two arguments went straight into the list and keep is still false, so
                // finishWord adds nothing for this word. Inside a longer word, as in "a%i", the
                // code simply vanishes.
                break;
            default: break; // %f %F %u %U %d %D %n %N %v %m and unknown codes: nothing to pass
            }
        } else {
            word += c;
            keep = true;
        }
    }
    // Also drops the arguments already collected, so a broken line never yields half a command.
    if (inQuotes)
        return {};
    finishWord();
    return args;
}

// "/usr/share/applications/foo.desktop" gives "foo". A path that ends in a slash has an empty last
// component and gives an empty name.
QString desktopEntryFallbackName(const QString &path)
{
    QString name = path.section(QLatin1Char('/'), -1);
    // 8 is the length of ".desktop". Only the ending is cut, whereas ".app" is removed below
    // wherever it occurs: "org.app.demo" becomes "org.demo".
    if (name.endsWith(QLatin1String(".desktop")))
        name.chop(8);
    name.remove(QLatin1String(".app"));
    return name;
}

} // namespace velmora
