// Starts and stops a private session bus by pid.
#include "PrivateBus.h"

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <sys/wait.h>

namespace velmora::test {

PrivateBus::PrivateBus(bool withActivation)
{
    hadPreviousAddress_ = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    previousAddress_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");

    QStringList args{QStringLiteral("--session"), QStringLiteral("--fork"), QStringLiteral("--print-address=1"),
                     QStringLiteral("--print-pid=1")};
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
        conf.close();
        args[0] = QStringLiteral("--config-file=") + file;
    }
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"), args);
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
