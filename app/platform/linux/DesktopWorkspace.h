// The Linux workspace: applications are desktop entries in the XDG data folders; a running one
// is an MPRIS player whose desktop entry matches, brought forward with Raise. Launching runs
// the entry's Exec words directly, never through a shell. Entry files, icon files and the bus are
// only touched on the "velmora.workspace" queue; the main thread reads the last finished index
// and the icons loaded so far.
#pragma once
#include <QHash>
#include <QMutex>
#include <QSet>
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

    // Icons by identifier, a null image for one that has none; main thread only. Emptied
    // wholesale when full, never evicted one by one.
    struct Icons {
        QHash<QString, QImage> images;
        QSet<QString> loading;
    };

    std::optional<App> lookup(const QString &bundle); // from the finished index
    static void store(const std::shared_ptr<Icons> &icons, const QString &bundle, const QImage &image);
    static bool raiseRunning(const QString &bundle);

    std::shared_ptr<Index> index_;
    std::shared_ptr<Icons> icons_ = std::make_shared<Icons>();

public:
    static constexpr int iconLimit = 64; // the icon store is emptied before storing at this many
    static constexpr int iconSize = 128;
    // For tests: how many icons (found or missing) are stored, and whether one is loading.
    int iconCount() const { return int(icons_->images.size()); }
    bool iconLoading(const QString &bundle) const { return icons_->loading.contains(bundle); }
};

} // namespace velmora
