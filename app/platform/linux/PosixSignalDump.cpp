// SIGUSR1 through a self-pipe: the signal handler only writes one byte; a socket notifier on the
// main thread reads it and runs the handler there.
#include "platform/SignalDump.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace velmora::SignalDump {

namespace {
int pipeFds[2] = {-1, -1};
std::function<void()> &currentHandler()
{
    static std::function<void()> handler;
    return handler;
}

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &byte, 1);
}
} // namespace

void install(std::function<void()> handler)
{
    currentHandler() = std::move(handler);
    if (pipeFds[0] >= 0)
        return;
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buffer[64];
        ssize_t n = 0;
        while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
            for (ssize_t i = 0; i < n && currentHandler(); ++i) // one run per signal received
                currentHandler()();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR1, &action, nullptr);
}

} // namespace velmora::SignalDump
