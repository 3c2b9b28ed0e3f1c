// Starts gnome-keyring-daemon's Secret Service on the test's bus and stops it by pid.
#include "support/SecretServiceDaemon.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QProcess>
#include <csignal>

#include "support/Wait.h"

namespace velmora::test {

namespace {
// Runs the keyring daemon and secret-tool with home_ as their home, so a collection made by one
// launch is found by the next and the user's own keyrings stay out of it. Both inherit the rest of
// the environment, so the session bus address must point at the test's bus beforehand. launch()
// learns the daemon's pid from the bus, as the owner of the service name, and stop() and the
// destructor signal that pid. For a locked store the constructor launches twice, the second time
// without the password.
QProcessEnvironment keyringEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    return env;
}
} // namespace

SecretServiceDaemon::SecretServiceDaemon(bool locked)
{
    launch(true); // makes the login collection
    if (locked && pid_ > 0) {
        // An item makes the login collection the default one, where new items then go.
        QProcess tool;
        tool.setProcessEnvironment(keyringEnvironment(home_.path()));
        tool.start(QStringLiteral("secret-tool"), {QStringLiteral("store"), QStringLiteral("--label=placeholder"),
                                                   QStringLiteral("velmora-test"), QStringLiteral("placeholder")});
        // The secret is read from standard input, and closing the channel marks its end.
        tool.write("x");
        tool.closeWriteChannel();
        tool.waitForFinished(10000);
        // stop() waits for the service name to disappear, so the second launch cannot take the old
        // daemon for the new one.
        stop();
        launch(false);
    }
}

void SecretServiceDaemon::launch(bool unlock)
{
    QProcess daemon;
    daemon.setProcessEnvironment(keyringEnvironment(home_.path()));
    QStringList arguments{QStringLiteral("--components=secrets"), QStringLiteral("--daemonize")};
    if (unlock)
        arguments.prepend(QStringLiteral("--unlock"));
    daemon.start(QStringLiteral("gnome-keyring-daemon"), arguments);
    if (!daemon.waitForStarted(5000))
        return;
    // The password also goes in through standard input and ends where the channel closes; no
    // newline is sent, as it could count as part of the password.
    if (unlock)
        daemon.write("test-password");
    daemon.closeWriteChannel();
    daemon.waitForFinished(10000);

    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    if (!bus)
        return;
    const QString name = QStringLiteral("org.freedesktop.secrets");
    // The daemon may own its name only some time after the launcher exits. If 5 s pass without an
    // owner, the pid reply below is invalid and pid_ keeps its value.
    spinUntil([bus, name] { return bus->isServiceRegistered(name).value(); }, 5000);
    const QDBusReply<uint> pid = bus->servicePid(name);
    if (pid.isValid())
        pid_ = pid.value();
}

SecretServiceDaemon::~SecretServiceDaemon()
{
    if (pid_ > 0)
        ::kill(pid_t(pid_), SIGTERM);
}

void SecretServiceDaemon::stop()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_t(pid_), SIGTERM);
    // Cleared at once, so the destructor does not signal a pid the system may have reused if the
    // next launch fails.
    pid_ = 0;
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    if (bus)
        spinUntil([bus] { return !bus->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value(); }, 5000);
}

QString SecretServiceDaemon::lookup(const QStringList &attributes) const
{
    QProcess tool;
    tool.setProcessEnvironment(keyringEnvironment(home_.path()));
    tool.start(QStringLiteral("secret-tool"), QStringList{QStringLiteral("lookup")} + attributes);
    tool.waitForFinished(10000);
    // Not trimmed, so spaces in a secret survive; when nothing is printed the result is empty.
    return QString::fromUtf8(tool.readAllStandardOutput());
}

} // namespace velmora::test
