// Desktop entry keys and the Exec word rules.
#include "core/DesktopEntry.h"

namespace velmora {

namespace {
// The general string escapes of desktop entry values: \s \n \t \r \\.
QString unescapeValue(const QString &v)
{
    // One pass from left to right, each escape consuming two characters. Two backslashes followed
    // by "n" therefore give a backslash and an "n", not a line break.
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        // A backslash at the very end has no partner and is kept, which also keeps the read of the
        // next character in range.
        if (v[i] != QLatin1Char('\\') || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        const QChar n = v[++i];
        if (n == QLatin1Char('s')) out += QLatin1Char(' ');
        else if (n == QLatin1Char('n')) out += QLatin1Char('\n');
        else if (n == QLatin1Char('t')) out += QLatin1Char('\t');
        else if (n == QLatin1Char('r')) out += QLatin1Char('\r');
        else if (n == QLatin1Char('\\')) out += QLatin1Char('\\');
        else { out += QLatin1Char('\\'); out += n; }
    }
    return out;
}
} // namespace

QStringList splitExec(const QString &exec)
{
    QStringList words;
    QString word;
    // inWord: a non-blank character was seen since the last word. quotedWord: this word had a
    // quote, so it counts even when empty. quoted: the scan is between quotes now.
    bool inWord = false, quotedWord = false, quoted = false;
    const auto finishWord = [&] {
        // A word made only of field codes ("%U") leaves nothing; a quoted "" is an empty argument.
        if (inWord && (quotedWord || !word.isEmpty()))
            words << word;
        word.clear();
        inWord = quotedWord = false;
    };
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        // Blanks and percent signs are ordinary text between quotes, so this comes before both of
        // their checks.
        if (quoted) {
            if (c == QLatin1Char('"'))
                quoted = false;
            else if (c == QLatin1Char('\\') && i + 1 < exec.size() && QStringLiteral("\"`$\\").contains(exec[i + 1]))
                word += exec[++i];
            else
                word += c;
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            finishWord();
            continue;
        }
        inWord = true;
        // A quote may open in the middle of a word and does not end it: a"b c"d becomes the single
        // word "ab cd".
        if (c == QLatin1Char('"')) {
            quoted = quotedWord = true;
        } else if (c == QLatin1Char('%') && i + 1 < exec.size()) {
            // The increment consumes the code letter, so it never reaches the word. A percent sign
            // at the very end has no letter and is kept as text by the last branch.
            if (exec[++i] == QLatin1Char('%'))
                word += QLatin1Char('%');
            // every other field code stands for files, URLs or icons we never pass
        } else {
            word += c;
        }
    }
    // The words gathered so far are discarded too, so no partial command line is returned.
    if (quoted)
        return {};
    finishWord();
    return words;
}

std::optional<DesktopEntry> parseDesktopEntry(const QString &text)
{
    DesktopEntry entry;
    QString type;
    bool inGroup = false, seenGroup = false, hidden = false;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Every header line decides this anew, so keys of a later group such as an action
            // cannot overwrite the main ones.
            inGroup = line == QLatin1String("[Desktop Entry]");
            seenGroup = seenGroup || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // Trimming comes before unescaping, so a leading \s survives as a space. Exec passes two
        // layers in this order: "\\$HOME" in the file becomes "\$HOME" here, and splitExec turns
        // that into $HOME.
        const QString value = unescapeValue(line.mid(eq + 1).trimmed());
        // Keys must match exactly, so "Name[de]" is skipped. When a key is repeated, the last one
        // wins.
        if (key == QLatin1String("Name")) entry.name = value;
        else if (key == QLatin1String("Icon")) entry.icon = value;
        else if (key == QLatin1String("Exec")) entry.exec = splitExec(value);
        else if (key == QLatin1String("Type")) type = value;
        else if (key == QLatin1String("Hidden")) hidden = value == QLatin1String("true");
    }
    // Decided after the whole text is read, because Type and Hidden may stand after the other
    // keys.
    if (!seenGroup || hidden || type != QLatin1String("Application"))
        return std::nullopt;
    return entry;
}

} // namespace velmora
