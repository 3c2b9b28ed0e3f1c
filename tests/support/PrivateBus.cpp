// Starts and stops a private session bus by pid.
#include "PrivateBus.h"

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace velmora::test {

namespace {
// Starts a forking daemon (on `address` when given); its address without the guid and its pid.
std::pair<QString, qint64> startDaemon(const QString &configArgument, const QString &address = {})
{
    // With --fork the started process exits once the daemon runs in the background. The wait below
    // therefore ends when the bus is ready, and the printed pid, not the QProcess's, is the
    // daemon's.
    QStringList args{configArgument, QStringLiteral("--fork"), QStringLiteral("--print-address=1"),
                     QStringLiteral("--print-pid=1")};
    if (!address.isEmpty())
        args << QStringLiteral("--address=") + address;
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"), args);
    if (!daemon.waitForFinished(10000) || daemon.exitCode() != 0)
        return {};
    const QList<QByteArray> lines = daemon.readAllStandardOutput().trimmed().split('\n');
    if (lines.size() < 2)
        return {};
    // "unix:path=/tmp/dbus-x,guid=12ab" becomes "unix:path=/tmp/dbus-x". The failure returns above
    // give an empty address and pid 0, which the callers test for.
    return {QString::fromUtf8(lines[0].trimmed()).section(QStringLiteral(",guid="), 0, 0), lines[1].trimmed().toLongLong()};
}
} // namespace

PrivateBus::PrivateBus(bool withActivation)
{
    // qgetenv gives an empty value both for an unset and for an empty variable, so this flag
    // decides whether the destructor puts it back or unsets it.
    hadPreviousAddress_ = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    previousAddress_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");

    configArgument_ = QStringLiteral("--session");
    if (!withActivation) {
        // The session bus's own rules without its service folders.
        const QString file = config_.filePath(QStringLiteral("session.conf"));
        QFile conf(file);
        if (!conf.open(QIODevice::WriteOnly))
            return;
        conf.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                   "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        // Closing flushes the text to disk before the daemon reads it.
        conf.close();
        configArgument_ = QStringLiteral("--config-file=") + file;
    }
    // configArgument_ is kept so that restart() uses the same rules. On failure the environment
    // stays as it was.
    std::tie(address_, pid_) = startDaemon(configArgument_);
    if (!address_.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
}

bool PrivateBus::restart()
{
    if (pid_ <= 0)
        return false;
    ::kill(pid_t(pid_), SIGTERM);
    // Signal 0 only asks whether the process exists. The wait, at most 100 x 20 ms = 2 s, lets the
    // old daemon go before a new one takes the same address.
    for (int i = 0; i < 100 && ::kill(pid_t(pid_), 0) == 0; ++i)
        ::usleep(20000);
    const auto [address, pid] = startDaemon(configArgument_, address_);
    // A failed start stores 0 here, so a further restart() returns false and the destructor
    // signals nothing.
    pid_ = pid;
    return pid > 0 && address == address_;
}

PrivateBus::~PrivateBus()
{
    // Qt caches the session connection under this name. Dropping it makes the next sessionBus()
    // call connect anew, to the address then in the environment.
    QDBusConnection::disconnectFromBus(QStringLiteral("qt_default_session_bus"));
    if (pid_ > 0)
        ::kill(pid_t(pid_), SIGTERM);
    if (hadPreviousAddress_)
        qputenv("DBUS_SESSION_BUS_ADDRESS", previousAddress_);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

qint64 PrivateBus::timesRun() const
{
    QFile stat(QStringLiteral("/proc/%1/schedstat").arg(pid_));
    if (pid_ <= 0 || !stat.open(QIODevice::ReadOnly))
        return -1;
    // The third field counts the time slices: "1200 300 7" gives 7.
    const QList<QByteArray> fields = stat.readAll().split(' ');
    return fields.size() >= 3 ? fields[2].trimmed().toLongLong() : -1;
}

} // namespace velmora::test
