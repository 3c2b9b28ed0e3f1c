// Starts the accessibility bus on the test's session bus and stops its processes by pid.
#include "support/AccessibilityBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <csignal>

#include "support/StopProcess.h"
#include "support/Wait.h"

namespace velmora::test {

namespace {

// Runs the desktop's accessibility bus as child and grandchild processes for the life of one
// object. The constructor starts the launcher, waits for its name on the session bus, asks it for
// the new bus's address and switches accessibility on; any step that fails leaves address_ empty.
// The destructor gathers the pids first, then stops the launcher and after it the processes that
// are not its own children.
const QString busName = QStringLiteral("org.a11y.Bus");

// The children of a process (every thread's list), from /proc.
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    // The kernel lists a child under the thread that forked it, so the main thread's list alone
    // could miss some. A process that is gone has no such directory and gives an empty list.
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks + QLatin1Char('/') + task + QStringLiteral("/children"));
        // A thread may end between the listing and the open.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The list ends in a space, so "12 34 " also yields an empty word, which converts to 0 and
        // is dropped.
        for (const QByteArray &word : file.readAll().split(' '))
            if (const qint64 child = word.trimmed().toLongLong(); child > 0)
                children << child;
    }
    return children;
}

// Running, and not a zombie waiting for its new parent to reap it.
bool alive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The name may itself hold spaces or parentheses, hence the search from the end. In "7 (sh) Z
    // 1" the last ')' is at 5, so the state is at 7. With no ')' the sum is 1 and the check below
    // fails.
    const qsizetype state = text.lastIndexOf(')') + 2; // after "pid (name) "
    return state > 1 && state < text.size() && text[state] != 'Z';
}

} // namespace

AccessibilityBus::AccessibilityBus() : sessionAddress_(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"))
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY")); // nothing of it on the test's X server
    launcher_.setProcessEnvironment(env);
    launcher_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    launcher_.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
    if (!launcher_.waitForStarted(5000))
        return;
    const QString connection = QStringLiteral("a11y-launcher-%1").arg(launcher_.processId());
    // Qt's own sessionBus() is opened once per process, so a separate connection is made to the
    // address read by this object.
    QDBusConnection bus = QDBusConnection::connectToBus(sessionAddress_, connection);
    if (bus.interface()
        && spinUntil([&] { return bus.interface()->isServiceRegistered(busName).value(); }, 10000)) {
        QDBusInterface launcher(busName, QStringLiteral("/org/a11y/bus"), busName, bus);
        const QDBusReply<QString> address = launcher.call(QStringLiteral("GetAddress"));
        QDBusInterface status(busName, QStringLiteral("/org/a11y/bus"), QStringLiteral("org.freedesktop.DBus.Properties"), bus);
        const QDBusMessage enabled = status.call(QStringLiteral("Set"), QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"),
                                                 QVariant::fromValue(QDBusVariant(true)));
        if (address.isValid() && enabled.type() == QDBusMessage::ReplyMessage)
            address_ = address.value();
    }
    QDBusConnection::disconnectFromBus(connection);
}

AccessibilityBus::~AccessibilityBus()
{
    // Must come before the launcher stops: afterwards its /proc entry is gone and its children
    // have another parent.
    QList<qint64> started = childrenOf(launcher_.processId()); // the accessibility bus's daemon
    if (!address_.isEmpty()) {
        const QString connection = QStringLiteral("a11y-registry");
        QDBusConnection bus = QDBusConnection::connectToBus(address_, connection);
        if (bus.interface()) {
            // The registry is no child of the launcher, so the bus itself is asked for its pid.
            const QDBusReply<uint> registry = bus.interface()->servicePid(QStringLiteral("org.a11y.atspi.Registry"));
            if (registry.isValid())
                started.prepend(registry.value());
        }
        QDBusConnection::disconnectFromBus(connection);
    }
    stopProcess(launcher_);
    for (const qint64 pid : std::as_const(started)) {
        if (alive(pid))
            ::kill(pid_t(pid), SIGTERM);
        // These are not children of this process and cannot be waited for, so /proc is polled.
        spinUntil([pid] { return !alive(pid); }, 3000);
    }
}

} // namespace velmora::test
