// Points the session and system bus addresses at sockets of our own for as long as it lives, and
// counts the connections made to them: a test of the controller that reaches for D-Bus (a
// reader, the keyring, a tray or settings daemon) shows up as a connection here.
#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace velmora::test {

class UnreachableBus {
public:
    UnreachableBus();
    ~UnreachableBus(); // puts the addresses back

    // Connections accepted so far on either socket.
    int connections();

private:
    struct Socket {
        int fd = -1;
        const char *variable;
        QByteArray saved;
        bool wasSet = false;
    };
    void open(Socket &socket, const QString &path);

    QTemporaryDir dir_;
    Socket session_{-1, "DBUS_SESSION_BUS_ADDRESS", {}, false};
    Socket system_{-1, "DBUS_SYSTEM_BUS_ADDRESS", {}, false};
    int connections_ = 0;
};

} // namespace velmora::test
