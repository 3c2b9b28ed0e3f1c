// Starting, driving and reading a headless GNOME Shell.
#include "GnomeSession.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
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

GnomeSession::GnomeSession(const SessionUser &user) : user_(user)
{
    if (!user.failure().isEmpty()) {
        failure_ = user.failure();
        return;
    }
    // Now and then in CI the shell took its remote-desktop name and then answered no call on it
    // for a minute (not reproduced on a developer's machine in some 200 runs, loaded or not):
    // start everything again, once, before giving up, and say where the silent shell waited.
    shell_.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&shell_, &QProcess::readyRead, &shell_, [this] { log_ += QString::fromUtf8(shell_.readAll()); });
    constexpr int starts = 2;
    QString earlier;
    for (int attempt = 1; attempt <= starts; ++attempt) {
        const Start result = startOnce();
        if (result == Start::Ready)
            break;
        if (result == Start::Failed || attempt == starts) {
            if (!earlier.isEmpty())
                failure_ = earlier + QStringLiteral("\nthen, in a fresh shell: ") + failure_;
            return;
        }
        earlier = QStringLiteral("start %1 of %2: ").arg(attempt).arg(starts) + failure_;
        failure_.clear();
        stopAll();
    }

    // The shell opens its overview once it has started, and the overview hides every X window:
    // wait for it, then Escape until it is gone.
    const auto overviewShown = [&] {
        return user.run(QStringLiteral("gdbus"),
                        {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"), QStringLiteral("org.gnome.Shell"),
                         QStringLiteral("--object-path"), QStringLiteral("/org/gnome/Shell"), QStringLiteral("--method"),
                         QStringLiteral("org.freedesktop.DBus.Properties.Get"), QStringLiteral("org.gnome.Shell"),
                         QStringLiteral("OverviewActive")})
            .contains(QStringLiteral("true"));
    };
    spinUntil(overviewShown, 15000);
    const bool left = spinUntil(
        [&] {
            if (!overviewShown())
                return true;
            pointer_.command("key " + QByteArray::number(0xff1b));
            spinFor(500);
            return false;
        },
        20000);
    if (!left)
        failure_ = QStringLiteral("the shell stayed in its overview");
}

GnomeSession::Start GnomeSession::startOnce()
{
    if (!startSystemBus())
        return Start::Failed;
    QProcessEnvironment env = user_.environment();
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBusAddress_);
    user_.prepare(shell_, env);
    log_.clear();
    shell_.start(QStringLiteral("gnome-shell"), {QStringLiteral("--wayland"), QStringLiteral("--headless"),
                                                 QStringLiteral("--virtual-monitor"), QStringLiteral("%1x%2").arg(width).arg(height),
                                                 QStringLiteral("--wayland-display"), waylandName});
    if (!shell_.waitForStarted(5000)) {
        failure_ = QStringLiteral("gnome-shell did not start: ") + shell_.errorString();
        return Start::Failed;
    }
    const QRegularExpression display(QStringLiteral("Using public X11 display (:\\d+)"));
    if (!spinUntil([&] { return display.match(log_).hasMatch() || shell_.state() == QProcess::NotRunning; }, 30000) ||
        shell_.state() == QProcess::NotRunning) {
        failure_ = QStringLiteral("gnome-shell named no X11 display: ") + log_;
        return Start::Failed;
    }
    xDisplay_ = display.match(log_).captured(1);
    const QStringList auth = QDir(user_.runtimeDir()).entryList({QStringLiteral(".mutter-Xwaylandauth.*")}, QDir::Files | QDir::Hidden);
    if (auth.isEmpty()) {
        failure_ = QStringLiteral("no XWayland authority file in ") + user_.runtimeDir();
        return Start::Failed;
    }
    xAuthority_ = user_.runtimeDir() + QLatin1Char('/') + auth.first();

    failure_ = pointer_.start(user_, environment(), QStringLiteral("velmora_remote_pointer"), width, height);
    if (failure_.isEmpty())
        return Start::Ready;
    failure_ += QStringLiteral("\nthe shell's main thread: ") + mainThreadState() + QStringLiteral("\nthe shell's log ends: ") +
                log_.right(3000);
    return Start::Retry;
}

QString GnomeSession::mainThreadState() const
{
    const qint64 pid = shell_.processId();
    if (pid <= 0)
        return QStringLiteral("gone");
    const auto read = [pid](const char *file) {
        QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    };
    QString state = QStringLiteral("waits in %1, syscall %2").arg(read("wchan"), read("syscall"));
    // Where it waits, when gdb is at hand (it is on developers' machines, not necessarily in CI).
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (!gdb.isEmpty()) {
        QProcess trace;
        trace.start(gdb, {QStringLiteral("-p"), QString::number(pid), QStringLiteral("-batch"), QStringLiteral("-ex"),
                          QStringLiteral("bt 40")});
        if (trace.waitForFinished(10000)) {
            const QStringList frames = QString::fromUtf8(trace.readAllStandardOutput()).split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^#\\d")));
            state += QStringLiteral("\n") + frames.join(QLatin1Char('\n'));
        } else {
            trace.kill();
            trace.waitForFinished(2000);
        }
    }
    return state;
}

void GnomeSession::stopAll()
{
    // The shell's own children (XWayland above all) go with it; any left are stopped by pid.
    const QList<qint64> children = childrenOf(shell_.processId());
    pointer_.stop();
    for (const auto &p : started_)
        stopProcess(*p, 8000);
    started_.clear();
    stopProcess(shell_, 8000);
    for (const qint64 child : children)
        if (::kill(pid_t(child), 0) == 0)
            ::kill(pid_t(child), SIGKILL);
    // A killed shell leaves its XWayland authority file behind; the next one must not find it.
    QDir runtime(user_.runtimeDir());
    for (const QString &stale : runtime.entryList({QStringLiteral(".mutter-Xwaylandauth.*")}, QDir::Files | QDir::Hidden))
        runtime.remove(stale);
    stopProcess(logind_, 8000);
    if (systemBusPid_ > 0)
        ::kill(pid_t(systemBusPid_), SIGTERM);
    systemBusPid_ = 0;
    if (!systemBusDir_.isEmpty())
        QDir(systemBusDir_).removeRecursively();
    systemBusDir_.clear();
}

QList<qint64> GnomeSession::childrenOf(qint64 pid)
{
    QList<qint64> children;
    if (pid <= 0)
        return children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 candidate = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(candidate));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ...": the name may hold spaces, so count from its closing parenthesis.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == pid)
            children << candidate;
    }
    return children;
}

GnomeSession::~GnomeSession()
{
    stopAll();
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
