// The MPRIS players over Qt DBus: each read asks every player at once and takes the answers that
// come within the bound; a player's identity (DesktopEntry, Identity, CanRaise) is asked once per
// bus name. Reads run on the "velmora.mpris" queue and commands on "velmora.mpris.commands",
// never on the main thread.
#pragma once
#include <QDBusConnection>
#include <QHash>
#include <QStringList>
#include <memory>

#include "platform/MprisService.h"
#include "platform/linux/DesktopEntry.h"

namespace velmora {

class QtMprisService : public MprisService {
public:
    // A player has this long to answer one read (all players are asked at once).
    static constexpr int readBoundMs = 400;
    static constexpr int commandTimeoutMs = 1500;

    explicit QtMprisService(const QDBusConnection &bus, QStringList dataDirs = DesktopEntry::dataDirs());

    void read(std::function<void(QList<MprisReading>)> done) override;
    void call(const QString &busName, const QString &method) override;
    void setPosition(const QString &busName, double seconds) override;

    // Blocks for at most about the bound: for the read queue, tests and the benchmark.
    QList<MprisReading> readNow();

private:
    struct Identity {
        QString appID;
        bool canRaise = false;
    };
    // Shared with queued work, which may outlive this object; only the read queue touches it.
    struct State {
        QDBusConnection bus;
        QStringList dataDirs;
        QHash<QString, Identity> identities; // by bus name, for the names still present
        QList<MprisReading> readAll();
        Identity identify(const QString &busName, const QVariantMap &root) const;
    };
    std::shared_ptr<State> state_;
};

} // namespace velmora
