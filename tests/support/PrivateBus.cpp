// Starts and stops a private session bus by pid.
#include "PrivateBus.h"

#include <QDBusConnection>
#include <QProcess>
#include <csignal>
#include <sys/wait.h>

namespace velmora::test {

PrivateBus::PrivateBus()
{
    hadPreviousAddress_ = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    previousAddress_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");

    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--fork"), QStringLiteral("--print-address=1"),
                  QStringLiteral("--print-pid=1")});
    if (!daemon.waitForFinished(10000) || daemon.exitCode() != 0)
        return;
    const QList<QByteArray> lines = daemon.readAllStandardOutput().trimmed().split('\n');
    if (lines.size() < 2)
        return;
    address_ = QString::fromUtf8(lines[0].trimmed());
    pid_ = lines[1].trimmed().toLongLong();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
}

PrivateBus::~PrivateBus()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("qt_default_session_bus"));
    if (pid_ > 0)
        ::kill(pid_t(pid_), SIGTERM);
    if (hadPreviousAddress_)
        qputenv("DBUS_SESSION_BUS_ADDRESS", previousAddress_);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace velmora::test
