/*
 * Binds two listening sockets in a temporary folder, points the two bus variables at them and lets
 * one thread accept, count and close what connects. The constructor saves the old variables and
 * the destructor restores them, after it has woken the thread through a pipe and joined it.
 */
#include "support/UnreachableBus.h"

#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace velmora::test {

UnreachableBus::UnreachableBus()
{
    open(session_, dir_.filePath(QStringLiteral("session")));
    open(system_, dir_.filePath(QStringLiteral("system")));
    if (::pipe2(stopPipe_, O_CLOEXEC) == 0)
        answering_ = std::thread([this] { answer(); });
}

void UnreachableBus::open(Socket &socket, const QString &path)
{
    // Recorded apart from the value, so that an unset variable is not put back as an empty one.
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

void UnreachableBus::answer()
{
    // poll skips negative descriptors, so a socket that failed to open is ignored.
    pollfd fds[3] = {{stopPipe_[0], POLLIN, 0}, {session_.fd, POLLIN, 0}, {system_.fd, POLLIN, 0}};
    while (::poll(fds, 3, -1) >= 0 && !(fds[0].revents & POLLIN)) {
        for (int i = 1; i < 3; ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            // The listening socket is non-blocking: accept4 returns -1 once the queue is empty,
            // which ends this loop.
            for (int client; (client = ::accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
                ++connections_;
                ::close(client);
            }
        }
    }
}

UnreachableBus::~UnreachableBus()
{
    // The thread has to end before the descriptors it polls are closed.
    if (answering_.joinable()) {
        (void)!::write(stopPipe_[1], "x", 1);
        answering_.join();
    }
    for (int fd : stopPipe_)
        if (fd >= 0)
            ::close(fd);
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
