// Starting, driving and reading a headless GNOME Shell.
#include "GnomeSession.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>

#include "VelmoraApp.h"
#include "support/StopProcess.h"
#include "support/Wait.h"

namespace velmora::test {

namespace {
// The shell gets this name as its --wayland-display argument and clients get it as
// WAYLAND_DISPLAY, so both must come from the same constant.
const QString waylandName = QStringLiteral("velmora-wayland");
}

// Each stage feeds the next: the bus address goes into the shell's environment, the shell's log
// names the X11 display, and the display and its authority file go into environment() for the
// pointer client. The first failing stage sets failure_ and returns, and the destructor then stops
// whatever had been started. The user is held by reference and must outlive the session.
GnomeSession::GnomeSession(const SessionUser &user) : user_(user)
{
    if (!user.failure().isEmpty()) {
        failure_ = user.failure();
        return;
    }
    if (!startSystemBus())
        return;
    QProcessEnvironment env = user.environment();
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBusAddress_);
    user.prepare(shell_, env);
    // The display line is searched for in log_, so both output channels have to end up there.
    shell_.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&shell_, &QProcess::readyRead, &shell_, [this] { log_ += QString::fromUtf8(shell_.readAll()); });
    shell_.start(QStringLiteral("gnome-shell"), {QStringLiteral("--wayland"), QStringLiteral("--headless"),
                                                 QStringLiteral("--virtual-monitor"), QStringLiteral("%1x%2").arg(width).arg(height),
                                                 QStringLiteral("--wayland-display"), waylandName});
    if (!shell_.waitForStarted(5000)) {
        failure_ = QStringLiteral("gnome-shell did not start: ") + shell_.errorString();
        return;
    }
    const QRegularExpression display(QStringLiteral("Using public X11 display (:\\d+)"));
    // The wait also ends when the shell exits, hence the second state check: a shell that named
    // its display and then died still counts as a failure.
    if (!spinUntil([&] { return display.match(log_).hasMatch() || shell_.state() == QProcess::NotRunning; }, 30000) ||
        shell_.state() == QProcess::NotRunning) {
        failure_ = QStringLiteral("gnome-shell named no X11 display: ") + log_;
        return;
    }
    xDisplay_ = display.match(log_).captured(1);
    // The name begins with a dot, so without QDir::Hidden the listing would leave it out. The
    // wildcard stands for a suffix that is not known beforehand.
    const QStringList auth = QDir(user.runtimeDir()).entryList({QStringLiteral(".mutter-Xwaylandauth.*")}, QDir::Files | QDir::Hidden);
    if (auth.isEmpty()) {
        failure_ = QStringLiteral("no XWayland authority file in ") + user.runtimeDir();
        return;
    }
    xAuthority_ = user.runtimeDir() + QLatin1Char('/') + auth.first();

    // environment() reads xDisplay_ and xAuthority_, so this cannot move above the lines that fill
    // them.
    failure_ = pointer_.start(user, environment(), QStringLiteral("velmora_remote_pointer"), width, height);
    if (!failure_.isEmpty()) {
        failure_ += QStringLiteral("\nthe shell's log ends: ") + log_.right(3000);
        return;
    }
    // The shell opens its overview once it has started, and the overview hides every X window:
    // wait for it, then Escape until it is gone.
    const auto overviewShown = [&] {
        // gdbus prints the property wrapped as a variant, such as (<true>,), hence the substring
        // test. Output without "true", even from a failed call, reads as not shown.
        return user.run(QStringLiteral("gdbus"),
                        {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"), QStringLiteral("org.gnome.Shell"),
                         QStringLiteral("--object-path"), QStringLiteral("/org/gnome/Shell"), QStringLiteral("--method"),
                         QStringLiteral("org.freedesktop.DBus.Properties.Get"), QStringLiteral("org.gnome.Shell"),
                         QStringLiteral("OverviewActive")})
            .contains(QStringLiteral("true"));
    };
    // The result is ignored on purpose: if no overview appears within 15 seconds, the next wait
    // finds none and succeeds at once.
    spinUntil(overviewShown, 15000);
    const bool left = spinUntil(
        [&] {
            if (!overviewShown())
                return true;
            // Sent in decimal, as "key 65307". The pause that follows gives the shell time to
            // react before the property is read again.
            pointer_.command("key " + QByteArray::number(0xff1b));
            spinFor(500);
            return false;
        },
        20000);
    if (!left)
        failure_ = QStringLiteral("the shell stayed in its overview");
}

// Users go before what they use: started clients first, then the shell, the fake logind and last
// the bus.
GnomeSession::~GnomeSession()
{
    QList<QProcess *> all;
    for (const auto &p : started_)
        all << p.get();
    all << &shell_ << &logind_;
    for (QProcess *p : all)
        stopProcess(*p, 8000);
    // The daemon forked away from its QProcess, so only the pid is left to stop it by. The guard
    // matters because kill with pid 0 would signal the test's own process group.
    if (systemBusPid_ > 0)
        ::kill(pid_t(systemBusPid_), SIGTERM);
    // An empty path would make QDir mean the current directory, and that would be removed.
    if (!systemBusDir_.isEmpty())
        QDir(systemBusDir_).removeRecursively();
}

// Fills the directory, address and pid as soon as each is known, so the destructor can clean up
// after a failure halfway. On false, failure_ is already set.
bool GnomeSession::startSystemBus()
{
    // A bus of the system type for the shell alone, open to the session user; the machine's own
    // system bus, if any runs, stays untouched.
    QByteArray pattern = QDir::tempPath().toUtf8() + "/velmora-system-bus-XXXXXX";
    // mkdtemp writes the real name over the X's in place and creates the directory with mode 0700.
    // The mode is widened next because the session user must pass through it to reach the socket.
    if (!::mkdtemp(pattern.data())) {
        failure_ = QStringLiteral("mkdtemp failed");
        return false;
    }
    ::chmod(pattern.constData(), 0755);
    systemBusDir_ = QString::fromUtf8(pattern);
    const QString config = systemBusDir_ + QStringLiteral("/system.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        failure_ = QStringLiteral("cannot write ") + config;
        return false;
    }
    // A bus of type system lets nobody own a name by default, so the policy has to allow it for
    // the fake logind.
    file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig><type>system</type><listen>unix:path=%1/socket</listen><auth>EXTERNAL</auth>"
                              "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
                              "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n")
                   .arg(systemBusDir_)
                   .toUtf8());
    file.close();
    QProcess bus;
    // With --fork the parent exits once the daemon is up, so waiting for it to finish is the
    // readiness check. The address and the pid arrive as two lines on standard output.
    bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--fork"),
                                              QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1")});
    // A timeout or a nonzero exit gives an empty list, which the size check below turns into the
    // failure.
    const QList<QByteArray> lines =
        bus.waitForFinished(10000) && bus.exitCode() == 0 ? bus.readAllStandardOutput().trimmed().split('\n') : QList<QByteArray>{};
    if (lines.size() < 2) {
        failure_ = QStringLiteral("the system bus did not start: ") + QString::fromUtf8(bus.readAllStandardError());
        return false;
    }
    systemBusAddress_ = QString::fromUtf8(lines[0].trimmed());
    systemBusPid_ = lines[1].trimmed().toLongLong();

    // The shell asks logind for its session at start and stops without an answer.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBusAddress_);
    logind_.setProcessEnvironment(env);
    logind_.start(QStringLiteral("gjs"), {QStringLiteral(VELMORA_FAKE_LOGIND), QString::number(user_.uid())});
    // The shell is started only after this "ready" line, so its first question finds an answer.
    if (!logind_.waitForStarted(5000) || !spinUntil([this] { return logind_.canReadLine(); }, 10000) ||
        logind_.readLine().trimmed() != "ready") {
        failure_ = QStringLiteral("the fake logind did not start: ") + QString::fromUtf8(logind_.readAllStandardError());
        return false;
    }
    return true;
}

// Built anew on each call from the current members; DISPLAY and XAUTHORITY are empty until the
// constructor has found them.
QProcessEnvironment GnomeSession::environment() const
{
    QProcessEnvironment env = user_.environment();
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandName);
    env.insert(QStringLiteral("DISPLAY"), xDisplay_);
    env.insert(QStringLiteral("XAUTHORITY"), xAuthority_);
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBusAddress_);
    return env;
}

bool GnomeSession::start(const QString &commandLine)
{
    // Keeping the pointer in started_ is what lets the destructor stop the process. True means a
    // process was obtained, not that the command succeeded.
    const auto process = user_.startShell(commandLine, environment());
    if (process)
        started_ << process;
    return process != nullptr;
}

QImage GnomeSession::capture() const
{
    const QString file = user_.home() + QStringLiteral("/capture.png");
    // Without this, a failed screenshot would return the picture of an earlier call instead of a
    // null image.
    QFile::remove(file);
    QProcess shot;
    user_.prepare(shot, environment());
    shot.start(QStringLiteral("gnome-screenshot"), {QStringLiteral("-f"), file});
    shot.waitForFinished(15000);
    return QImage(file);
}

} // namespace velmora::test
