// Reading a freedesktop desktop entry's text: the [Desktop Entry] keys Velmora needs and the Exec
// line turned into a program and its arguments. Pure text handling; never opens or runs anything,
// and the command line is never meant for a shell.
#pragma once
#include <QString>
#include <QStringList>

namespace velmora {

struct DesktopEntryFields {
    QString name;        // Name= (unlocalised)
    QString icon;        // Icon=: a theme icon name or an absolute path
    QString exec;        // Exec=, with the general value escapes (\s, \n, \t, \r, \\) resolved
    QString workDir;     // Path=
    QString type;        // Type=
    bool hidden = false; // Hidden=true
    bool noDisplay = false;       // NoDisplay=true: installed, but not for menus and choosers
    bool autostartEnabled = true; // X-GNOME-Autostart-enabled=false switches a login entry off

    // An application the desktop would list: Type=Application and not Hidden.
    bool isApplication() const { return type == QLatin1String("Application") && !hidden; }
};

// The keys of the [Desktop Entry] group (unlocalised values); other groups are ignored, and a
// text without that group gives empty fields.
DesktopEntryFields readDesktopEntryFields(const QString &text);

// The Exec line split into program and arguments without any shell: words at blanks, double
// quotes group and keep their content literal (\" \` \$ \\ inside them stand for the character),
// an empty "" is an empty argument. Field codes outside quotes: %f %F %u %U and the deprecated
// ones are dropped (a word of nothing else disappears), a lone %i gives "--icon" and the icon
// (nothing without one), %c the name, %k `entryPath`, %% a percent sign. An unterminated quote
// gives the empty list.
QStringList desktopExecArguments(const DesktopEntryFields &entry, const QString &entryPath);

// The name shown for an entry path before (or without) its Name=: the last component without
// ".desktop" and without every ".app".
QString desktopEntryFallbackName(const QString &path);

} // namespace velmora
