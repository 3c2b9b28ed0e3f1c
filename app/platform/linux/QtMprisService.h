// The MPRIS players over Qt DBus: a full read asks every player at once and takes the answers that
// come within the bound; a player's identity (DesktopEntry, Identity, CanRaise) is asked once per
// bus name. Between full reads, which follow any change the players signal (properties, seeks,
// players coming and going), a command of ours, or 5 s of quiet, a read answers from the last one
// with positions carried forward. While no player is on the bus there is no quiet player to look
// at: a player's coming is announced by the bus itself, so until then the reads ask nothing and
// are answered on the main thread without a turn of the read queue. Those signals also reach the watchers at once, on the main
// thread. Reads asked for in one turn of the main loop (the players' and Spotify's in one fetch)
// share one read. Reads run on the "velmora.mpris" queue and commands on
// "velmora.mpris.commands", never on the main thread.
#pragma once
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/MprisService.h"
#include "platform/linux/DesktopEntry.h"

namespace velmora {

class QtMprisService : public QObject, public MprisService {
    Q_OBJECT
public:
    // A player has this long to answer one read (all players are asked at once).
    static constexpr int readBoundMs = 400;
    static constexpr int commandTimeoutMs = 1500;
    // Players that signal nothing are read in full at least this often.
    static constexpr int quietRefreshMs = 5000;

    // Create it on a thread with an event loop (the main thread): the players' change signals
    // arrive there.
    explicit QtMprisService(const QDBusConnection &bus, QStringList dataDirs = DesktopEntry::dataDirs());

    void read(std::function<void(QList<MprisReading>)> done) override;
    void call(const QString &busName, const QString &method) override;
    void setPosition(const QString &busName, double seconds) override;

private slots:
    void playersChanged();
    void nameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);

private:
    // Hands the reads asked for so far to one queued read.
    void readAsked();

    struct Identity {
        QString appID;
        bool canRaise = false;
    };
    // Shared with queued work, which may outlive this object; only the read queue touches it.
    struct State {
        State(const QDBusConnection &bus, QStringList dataDirs) : bus(bus), dataDirs(std::move(dataDirs)) {}
        QDBusConnection bus;
        QStringList dataDirs;
        QHash<QString, Identity> identities; // by bus name, for the names still present
        std::atomic<bool> changed{true};     // a full read is due
        bool hearsNames = false;             // the bus tells of players coming and going
        std::atomic<bool> noPlayers{false};  // the last full read found no player's name
        QList<MprisReading> last;            // the last full read, and when it was taken
        QElapsedTimer lastRead;
        QList<MprisReading> read();          // full when due, else the last one carried forward
        QList<MprisReading> readAll();
        Identity identify(const QString &busName, const QVariantMap &root) const;
    };
    std::shared_ptr<State> state_;
    std::mutex askedLock_;
    QList<std::function<void(QList<MprisReading>)>> asked_; // reads waiting for the next turn
};

} // namespace velmora
