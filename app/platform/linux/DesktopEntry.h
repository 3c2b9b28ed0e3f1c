// Launching an installed application through its desktop entry (XDG data dirs). Reads files and
// starts a detached process: call it off the main thread.
#pragma once
#include <QString>
#include <QStringList>
#include <optional>

namespace velmora::DesktopEntry {

// The program and arguments of the entry's Exec key with its field codes (%U, %f, ...) removed;
// none when no entry of that file name is installed or it has no Exec line.
std::optional<QStringList> command(const QString &fileName);

// Starts the first of `fileNames` that is installed; false when none is.
bool launchFirst(const QStringList &fileNames);

} // namespace velmora::DesktopEntry
