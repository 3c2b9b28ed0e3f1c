// Media keys from the desktop's settings daemon (GNOME, MATE, Cinnamon), which holds the keys
// itself: Velmora asks it for them over D-Bus and takes its key signal as the tap. Decides nothing.
#pragma once
#include <QDBusConnection>
#include <QObject>
#include <optional>

#include "platform/MediaKeyTap.h"

namespace velmora {

class SettingsDaemonMediaKeyTap final : public QObject, public MediaKeyTap {
    Q_OBJECT
public:
    // Where one desktop's daemon offers its media-key service.
    struct Service {
        QString name, path, interface;
    };
    // The first media-key service registered on `bus`; none when no settings daemon runs.
    static std::optional<Service> find(const QDBusConnection &bus);

    SettingsDaemonMediaKeyTap(const QDBusConnection &bus, Service service);
    ~SettingsDaemonMediaKeyTap() override; // releases the keys

    bool start(Listener listener) override;
    void stop() override;
    bool isListening() const override { return listening_; }
    bool isTrusted() const override { return true; }

private slots:
    void keyPressed(const QString &application, const QString &key);

private:
    // Asks the daemon for the keys; the latest asker gets them, so this runs again whenever
    // Velmora becomes the active application.
    void grab();

    QDBusConnection bus_;
    Service service_;
    Listener listener_;
    bool listening_ = false;
};

} // namespace velmora
