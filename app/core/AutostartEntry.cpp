// The autostart entry's text. Exec quoting: the path goes inside double quotes, with quote,
// backquote, dollar and backslash escaped (the Exec rules, their backslash doubled by the general
// value escapes), and a percent sign written as %% outside the quotes, where every reader of
// field codes expands it.
#include "core/AutostartEntry.h"

#include <QStringList>

#include "core/DesktopEntryText.h"

namespace velmora {

namespace {
QString quotedSegment(const QString &part)
{
    QString out;
    for (const QChar c : part) {
        // The Exec rules escape these four with a backslash; the value escapes double that
        // backslash (a literal backslash thus becomes four).
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        out += c == QLatin1Char('\\') ? QStringLiteral("\\\\") : QString(c);
    }
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString quotedExec(const QString &path)
{
    QStringList segments;
    for (const QString &part : path.split(QLatin1Char('%')))
        segments << quotedSegment(part);
    return segments.join(QStringLiteral("%%"));
}
} // namespace

std::optional<QString> autostartEntryText(const QString &executable)
{
    if (!executable.startsWith(QLatin1Char('/')))
        return std::nullopt;
    for (const QChar c : executable)
        if (c.category() == QChar::Other_Control)
            return std::nullopt;
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Velmora\n"
                          "Comment=Now playing around the camera notch\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(quotedExec(executable));
}

bool autostartEntryEnabled(const QString &text)
{
    const DesktopEntryFields fields = readDesktopEntryFields(text);
    return fields.isApplication() && fields.autostartEnabled;
}

} // namespace velmora
