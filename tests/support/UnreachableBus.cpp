#include "support/UnreachableBus.h"

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace velmora::test {

UnreachableBus::UnreachableBus()
{
    open(session_, dir_.filePath(QStringLiteral("session")));
    open(system_, dir_.filePath(QStringLiteral("system")));
}

void UnreachableBus::open(Socket &socket, const QString &path)
{
    socket.wasSet = qEnvironmentVariableIsSet(socket.variable);
    socket.saved = qgetenv(socket.variable);
    socket.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toLocal8Bit();
    std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
    if (socket.fd >= 0 && ::bind(socket.fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        ::listen(socket.fd, 16);
    qputenv(socket.variable, "unix:path=" + name);
}

int UnreachableBus::connections()
{
    for (Socket *socket : {&session_, &system_}) {
        for (int client; socket->fd >= 0 && (client = ::accept4(socket->fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
            ++connections_;
            ::close(client);
        }
    }
    return connections_;
}

UnreachableBus::~UnreachableBus()
{
    for (Socket *socket : {&session_, &system_}) {
        if (socket->fd >= 0)
            ::close(socket->fd);
        if (socket->wasSet)
            qputenv(socket->variable, socket->saved);
        else
            qunsetenv(socket->variable);
    }
}

} // namespace velmora::test
