// Desktop entries on Linux: finding them in the XDG data folders, reading them, finding their
// icons and starting their programs without a shell. Apart from the launcher's load and launch,
// everything here blocks on files or process starts: call it from a worker queue.
#pragma once
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/DesktopEntryText.h"
#include "platform/DesktopEntry.h"

namespace velmora::DesktopEntry {

// $XDG_DATA_HOME, then $XDG_DATA_DIRS, with the standard defaults when unset or empty.
QStringList dataDirs();

// The path of the entry `fileName` ("spotify.desktop") in the first data folder's
// applications/ that has it; empty when none does.
QString locate(const QString &fileName, const QStringList &dirs = dataDirs());

// An installed application: its desktop-file id (the path below applications/ with "/" as
// "-", without ".desktop"), its entry file and its fields.
struct InstalledApp {
    QString id;
    QString path;
    DesktopEntryFields fields;
};

// Every application entry (Type=Application, not Hidden) of the data folders; an id found in an
// earlier folder hides the later ones.
QList<InstalledApp> installedApplications(const QStringList &dirs = dataDirs());

// The entry file's fields; none when it cannot be read or is implausibly large.
std::optional<DesktopEntryFields> read(const QString &path);

// An icon given by theme name (the user's icon theme, hicolor, then pixmaps/) or absolute path,
// fitted into `size` x `size`; a null image when none was found.
QImage iconImage(const QString &icon, int size, const QStringList &dirs = dataDirs());

// Starts the entry's program (its Exec words, in its Path= folder) as a detached process with
// its output discarded. False when the entry is unreadable, has no usable Exec or fails to start.
bool start(const QString &path);

// Starts the first of `fileNames` that is installed; false when none is or it fails to start.
bool startFirst(const QStringList &fileNames);

} // namespace velmora::DesktopEntry
