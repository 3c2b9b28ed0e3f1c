// Points the session and system bus addresses at sockets of our own for as long as it lives, and
// counts the connections made to them, each closed at once so the caller fails fast: a test of
// the controller that reaches for D-Bus (a reader, the keyring, a tray or settings daemon) shows
// up here.
#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

namespace velmora::test {

class UnreachableBus {
public:
    UnreachableBus();
    ~UnreachableBus(); // puts the addresses back

    // Connections made so far to either socket.
    int connections() const { return connections_; }

private:
    struct Socket {
        int fd = -1;
        const char *variable;
        QByteArray saved;
        bool wasSet = false;
    };
    void open(Socket &socket, const QString &path);
    void answer(); // the thread: accepts and closes until told to stop

    QTemporaryDir dir_;
    Socket session_{-1, "DBUS_SESSION_BUS_ADDRESS", {}, false};
    Socket system_{-1, "DBUS_SYSTEM_BUS_ADDRESS", {}, false};
    int stopPipe_[2] = {-1, -1};
    std::atomic<int> connections_{0};
    std::thread answering_;
};

} // namespace velmora::test
