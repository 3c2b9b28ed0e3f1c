// The launcher's view of an application: its name and icon from its desktop entry, and starting
// it. Reading and launching happen off the main thread; results come back on the main thread.
// (On Linux, platform/linux/DesktopEntry.h adds the synchronous pieces the workspace and the
// Spotify start share with it.)
#pragma once
#include <QImage>
#include <QList>
#include <QString>
#include <functional>

namespace velmora::DesktopEntry {

struct Info {
    QString name;  // Name=, or the entry's file name when unreadable
    QImage icon;   // at most 30 x 30; null when none was found
};

// Reads the entry at `path` on a worker queue; `done` runs later on the main thread.
// Wrap `done` with weakly() when its owner can go away.
void load(const QString &path, std::function<void(const Info &)> done);

// An installed application: its entry's path, name and icon (as in Info).
struct Installed {
    QString path;
    Info info;
};

// Every application the desktop would list (the first entry of each name across the data
// folders; hidden and NoDisplay entries left out), sorted by name. Reads on a worker queue;
// `done` runs later on the main thread.
void listInstalled(std::function<void(const QList<Installed> &)> done);

// Starts the entry's program (its Exec line, without a shell and without field codes) as a
// detached process. Returns at once; failures are logged, never reported.
void launch(const QString &path);

} // namespace velmora::DesktopEntry
