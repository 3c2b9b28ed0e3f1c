// The Linux workspace: applications are desktop entries in the XDG data folders; a running one
// is an MPRIS player whose desktop entry matches, brought forward with Raise. Launching runs
// the entry's Exec words directly, never through a shell. Entry files and the bus are only
// touched on the "velmora.workspace" queue; the main thread reads the last finished index and
// reads an icon file the first time that identifier's icon is asked for.
#pragma once
#include <QHash>
#include <QMutex>
#include <QStringList>
#include <memory>

#include "platform/Workspace.h"
#include "platform/linux/DesktopEntry.h"

namespace velmora {

class DesktopWorkspace : public Workspace {
public:
    // `dataDirs` in priority order; by default $XDG_DATA_HOME then $XDG_DATA_DIRS.
    explicit DesktopWorkspace(QStringList dataDirs = DesktopEntry::dataDirs());

    std::optional<QString> displayName(const QString &bundle) override;
    QImage icon(const QString &bundle) override;
    void activate(const QString &bundle) override;

    // Starts a rescan of the data folders (also done on first use and, at most every 30 s,
    // when a look-up misses).
    void refresh();
    // For tests: true once a scan has finished.
    bool indexed() const;

private:
    struct App {
        QString path; // the entry file, for launching
        DesktopEntryFields fields;
    };

    // Shared with queued work, which may outlive this object.
    struct Index {
        explicit Index(QStringList dirs) : dataDirs(std::move(dirs)) {}
        const QStringList dataDirs;
        QMutex mutex;
        QHash<QString, App> apps; // desktop-entry id -> installed application
        bool indexed = false;
        bool scanning = false;
        double lastScanStart = -1e18;

        std::optional<App> find(const QString &bundle); // caller holds the mutex
        void rebuild();                                 // on the queue
    };

    std::optional<App> lookup(const QString &bundle); // from the finished index
    static bool raiseRunning(const QString &bundle);

    std::shared_ptr<Index> index_;
    QHash<QString, QImage> icons_; // by identifier, null when not found; main thread only
};

} // namespace velmora
