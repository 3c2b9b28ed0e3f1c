// The desktop's animation settings on Linux: `gsettings get org.gnome.desktop.interface
// enable-animations` (GNOME's store, usually dconf), kdeglobals and GTK 3's and 4's settings.ini
// in $XDG_CONFIG_HOME. Files and the child process are read on a serial queue, never on the main
// thread; the folders and files are watched (inotify), and a change reads them again after
// 200 ms of quiet (gsettings only when dconf's folder or the config folder itself changed).
#pragma once
#include <QFileSystemWatcher>
#include <QTimer>
#include <memory>
#include <optional>

#include "platform/MotionPreference.h"

namespace velmora {

class DesktopMotion : public MotionPreference {
    Q_OBJECT
public:
    struct Places {
        QString configHome;                            // $XDG_CONFIG_HOME, else ~/.config
        QString gsettings = QStringLiteral("gsettings"); // the program that answers for GNOME
        static Places ofThisSession();
    };

    explicit DesktopMotion(Places places, QObject *parent = nullptr);

    void start() override;

    // What one reading finds (blocking: files and a child process; for the serial queue). GNOME's
    // answer is asked again only with `askGnome`; `gnome` keeps it between readings.
    static MotionFacts gather(const Places &places, bool askGnome, std::optional<bool> &gnome);

private:
    void changed(const QString &path);
    void rewatch();
    void readAgain();

    Places places_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    bool askGnome_ = true;
    // GNOME's last answer, kept while only the files change; used on the serial queue only.
    std::shared_ptr<std::optional<bool>> gnome_ = std::make_shared<std::optional<bool>>();
};

} // namespace velmora
