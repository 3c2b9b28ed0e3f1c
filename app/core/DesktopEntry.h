// Reads a freedesktop desktop entry (a .desktop file's text): its name, icon and the command
// line to launch it, split into program and arguments. Pure: it never reads files or runs
// anything, and the command line is never meant for a shell.
#pragma once
#include <QString>
#include <QStringList>
#include <optional>

namespace velmora {

struct DesktopEntry {
    QString name;      // Name (unlocalised)
    QString icon;      // Icon: a theme name or an absolute path
    QStringList exec;  // Exec split into words, field codes removed; empty when unusable
};

// None unless the text has a [Desktop Entry] group of Type Application that is not Hidden.
std::optional<DesktopEntry> parseDesktopEntry(const QString &text);

// Splits an Exec value: words at spaces, double quotes with \" \` \$ \\ escapes inside, "%%"
// becomes "%", the other field codes (%f %U %i ...) are dropped. Empty for an unbalanced quote.
QStringList splitExec(const QString &exec);

} // namespace velmora
