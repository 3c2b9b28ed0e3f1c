// The session user: identity, folders and session bus.
#include "SessionUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::test {

namespace {
// One fixed account name, so a later test finds the account an earlier one made instead of adding
// another.
constexpr const char *userName = "velmora-session";

// Leaves both ids untouched when there is no such account. They are copied out at once because
// getpwnam returns storage that its next call may overwrite.
bool lookUp(uid_t &uid, gid_t &gid)
{
    const passwd *entry = ::getpwnam(userName);
    if (!entry)
        return false;
    uid = entry->pw_uid;
    gid = entry->pw_gid;
    return true;
}
} // namespace

SessionUser::SessionUser()
{
    if (::geteuid() == 0) {
        if (!lookUp(uid_, gid_)) {
            QProcess add;
            add.start(QStringLiteral("useradd"), {QStringLiteral("--system"), QStringLiteral("--user-group"),
                                                  QStringLiteral("--no-create-home"), QStringLiteral("--shell"),
                                                  QStringLiteral("/usr/sbin/nologin"), QString::fromLatin1(userName)});
            add.waitForFinished(20000);
            // Another test may have made it meanwhile: the look-up decides.
            if (!lookUp(uid_, gid_)) {
                failure_ = QStringLiteral("useradd %1 failed: %2").arg(QString::fromLatin1(userName),
                                                                        QString::fromUtf8(add.readAllStandardError()));
                return;
            }
        }
        // XWayland (under GNOME, KDE and sway) puts its socket in /tmp/.X11-unix. On a machine where
        // no X server has run yet, the shell would make that folder as the session user and then
        // refuse it as not writable: make it as an X server does, root's, sticky and open to all.
        ::mkdir("/tmp/.X11-unix", 01777);
        if (::chown("/tmp/.X11-unix", 0, 0) != 0 || ::chmod("/tmp/.X11-unix", 01777) != 0) {
            failure_ = QStringLiteral("cannot prepare /tmp/.X11-unix: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
    } else {
        uid_ = ::geteuid();
        gid_ = ::getegid();
    }
    QByteArray pattern = QDir::tempPath().toUtf8() + "/velmora-session-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        failure_ = QStringLiteral("mkdtemp failed");
        return;
    }
    base_ = QString::fromUtf8(pattern);
    ::chmod(pattern.constData(), 0755);
    home_ = base_ + QStringLiteral("/home");
    runtime_ = base_ + QStringLiteral("/run");
    QDir().mkpath(home_ + QStringLiteral("/.config"));
    QDir().mkpath(runtime_);
    ::chmod(QFile::encodeName(runtime_).constData(), 0700);
    ::chmod(QFile::encodeName(home_).constData(), 0700);
    own(home_);
    own(home_ + QStringLiteral("/.config"));
    own(runtime_);

    QProcess bus;
    prepare(bus, environment());
    bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--fork"),
                                              QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1")});
    if (!bus.waitForFinished(10000) || bus.exitCode() != 0) {
        failure_ = QStringLiteral("the session bus did not start: ") + QString::fromUtf8(bus.readAllStandardError());
        return;
    }
    const QList<QByteArray> lines = bus.readAllStandardOutput().trimmed().split('\n');
    if (lines.size() < 2) {
        failure_ = QStringLiteral("the session bus gave no address");
        return;
    }
    busAddress_ = QString::fromUtf8(lines[0].trimmed());
    busPid_ = lines[1].trimmed().toLongLong();
}

// Copes with a half-built object. A pid of 0 would signal the test's own process group, and an
// empty QDir path means the current folder.
SessionUser::~SessionUser()
{
    if (busPid_ > 0)
        ::kill(pid_t(busPid_), SIGTERM);
    if (!base_.isEmpty())
        QDir(base_).removeRecursively();
}

// Built from nothing, so the test's own variables do not leak in; only USER is taken over, when
// not root.
QProcessEnvironment SessionUser::environment() const
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("HOME"), home_);
    env.insert(QStringLiteral("USER"), QString::fromLatin1(::geteuid() == 0 ? userName : qgetenv("USER").constData()));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_ + QStringLiteral("/.config"));
    if (!busAddress_.isEmpty())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
    return env;
}

// Call it before start(), which is when these settings take effect.
void SessionUser::prepare(QProcess &process, const QProcessEnvironment &env) const
{
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(home_);
    if (::geteuid() != 0)
        return;
    // Copies, so the modifier does not need this object later.
    const uid_t uid = uid_;
    const gid_t gid = gid_;
    // setuid comes last: once root is gone, the two group calls would be refused.
    process.setChildProcessModifier([uid, gid] {
        // In the child, before exec: drop root for good, or do not run at all.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(126);
    });
}

// A name in `extra` replaces the session's value. A program that cannot start also ends in the
// empty result.
QString SessionUser::run(const QString &program, const QStringList &args, const QProcessEnvironment &extra,
                         int timeoutMs) const
{
    QProcessEnvironment env = environment();
    env.insert(extra);
    QProcess p;
    prepare(p, env);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Success means that /bin/sh started, not that the command line worked.
std::shared_ptr<QProcess> SessionUser::startShell(const QString &commandLine, const QProcessEnvironment &env) const
{
    auto process = std::make_shared<QProcess>();
    prepare(*process, env);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), commandLine});
    return process->waitForStarted(5000) ? process : nullptr;
}

// QFile::copy never overwrites, so an older copy of the same name is removed first.
QString SessionUser::give(const QString &file) const
{
    const QString copy = home_ + QLatin1Char('/') + QFileInfo(file).fileName();
    QFile::remove(copy);
    QFile::copy(file, copy);
    own(copy);
    return copy;
}

// Does nothing for an ordinary user, who already owns what the test makes.
void SessionUser::own(const QString &path) const
{
    if (::geteuid() == 0)
        [[maybe_unused]] const int rc = ::chown(QFile::encodeName(path).constData(), uid_, gid_);
}

} // namespace velmora::test
