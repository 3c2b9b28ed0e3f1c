// Reading a desktop entry's text: the [Desktop Entry] keys the launcher needs and the Exec line
// turned into a program and its arguments. Pure text handling; never runs or opens anything.
#pragma once
#include <QString>
#include <QStringList>

namespace velmora {

struct DesktopEntryFields {
    QString name;    // Name=
    QString icon;    // Icon=: a theme icon name or an absolute path
    QString exec;    // Exec=, with the general value escapes (\s, \n, \t, \r, \\) resolved
    QString workDir; // Path=
};

// The keys of the [Desktop Entry] group (unlocalised values); other groups are ignored.
DesktopEntryFields readDesktopEntryFields(const QString &text);

// The Exec line split into program and arguments without any shell: double quotes group,
// a backslash inside quotes takes the next character literally, field codes for files and URLs
// (%f %F %u %U and the deprecated ones) are dropped, %i gives "--icon" and the icon, %c the name,
// %k the entry's path, %% a percent sign. An unterminated quote gives the empty list.
QStringList desktopExecArguments(const DesktopEntryFields &entry, const QString &entryPath);

// The name shown for an entry path before (or without) its Name=: the last component without
// ".desktop" and without every ".app".
QString desktopEntryFallbackName(const QString &path);

} // namespace velmora
