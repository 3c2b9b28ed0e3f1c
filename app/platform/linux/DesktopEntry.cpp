// Finds a desktop entry, reads its Exec line and starts it detached.
#include "platform/linux/DesktopEntry.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>

namespace velmora::DesktopEntry {

namespace {
QString execLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    bool inMainGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inMainGroup = line == QLatin1String("[Desktop Entry]");
        else if (inMainGroup && line.startsWith(QLatin1String("Exec=")))
            return line.mid(5);
    }
    return {};
}
} // namespace

std::optional<QStringList> command(const QString &fileName)
{
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, fileName);
    if (path.isEmpty())
        return std::nullopt;
    QString exec = execLine(path);
    // Field codes stand for files and URLs to open; Velmora opens none. "%%" is a literal "%".
    static const QRegularExpression fieldCode(QStringLiteral("%[fFuUdDnNickvm]"));
    exec.replace(fieldCode, QString()).replace(QLatin1String("%%"), QLatin1String("%"));
    const QStringList parts = QProcess::splitCommand(exec);
    if (parts.isEmpty())
        return std::nullopt;
    return parts;
}

bool launchFirst(const QStringList &fileNames)
{
    for (const QString &name : fileNames) {
        if (const std::optional<QStringList> cmd = command(name))
            return QProcess::startDetached(cmd->first(), cmd->mid(1));
    }
    return false;
}

} // namespace velmora::DesktopEntry
