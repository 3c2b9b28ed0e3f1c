// Launching the app inside a session and reading its log file.
#include "SessionApp.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <csignal>
#include <unistd.h>

#include "VelmoraApp.h"
#include "support/Wait.h"

namespace velmora::test {

namespace {
// A copy of the built app in the session user's home, laid out as the build tree is (bin/velmora
// beside lib/velmora/Quillfeed.so), since the build tree may lie in a folder that user cannot
// enter (a clone in root's home). Its path, or empty when a copy failed.
QString copyForUser(const SessionUser &user)
{
    const QString from = VelmoraApp::buildDir();
    const QString to = user.home() + QStringLiteral("/velmora-build");
    for (const QString &dir : {QStringLiteral(""), QStringLiteral("/bin"), QStringLiteral("/lib"), QStringLiteral("/lib/velmora")}) {
        if (!QDir().mkpath(to + dir))
            return {};
        user.own(to + dir);
    }
    for (const QString &file : {QStringLiteral("/bin/velmora"), QStringLiteral("/lib/velmora/Quillfeed.so")}) {
        QFile::remove(to + file);
        if (!QFile::copy(from + file, to + file))
            return {};
        user.own(to + file);
    }
    return to + QStringLiteral("/bin/velmora");
}
} // namespace

SessionApp::~SessionApp()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_t(pid_), SIGTERM); // exactly the app started here
    for (int i = 0; i < 100 && ::kill(pid_t(pid_), 0) == 0; ++i)
        ::usleep(50000);
    if (::kill(pid_t(pid_), 0) == 0)
        ::kill(pid_t(pid_), SIGKILL);
}

bool SessionApp::launch(const std::function<bool(const QString &)> &start, const QString &zone,
                        const QMap<QString, QString> &switches)
{
    const QString executable = copyForUser(user_);
    if (executable.isEmpty())
        return false;
    logFile_ = user_.home() + QStringLiteral("/velmora.log");
    const QString pidFile = user_.home() + QStringLiteral("/velmora.pid");
    const QString script = user_.home() + QStringLiteral("/start-velmora.sh");
    QString env;
    for (auto it = switches.begin(); it != switches.end(); ++it)
        env += QStringLiteral(" %1='%2'").arg(it.key(), it.value());
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // SIGUSR1 stays ignored until the app installs its dump, so an early ask cannot end it.
    file.write(QStringLiteral("#!/bin/sh\ntrap '' USR1\necho $$ > '%1'\nexec env%2 '%3' 2> '%4'\n")
                   .arg(pidFile, env, executable, logFile_)
                   .toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    user_.own(script);
    if (!start(script))
        return false;
    if (!spinUntil([&] { return QFile::exists(pidFile) && QFile(pidFile).size() > 0; }, 10000))
        return false;
    QFile pids(pidFile);
    pids.open(QIODevice::ReadOnly);
    pid_ = pids.readAll().trimmed().toLongLong();
    if (pid_ <= 0)
        return false;
    return spinUntil([&] { return stateLine().contains(zone); }, 15000);
}

QStringList SessionApp::log() const
{
    QFile file(logFile_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString SessionApp::stateLine()
{
    const auto dumps = [this] { return log().filter(QStringLiteral("Notch STATE: ")); };
    const qsizetype before = dumps().size();
    if (pid_ <= 0)
        return {}; // never signal pid 0: that would reach our whole process group
    ::kill(pid_t(pid_), SIGUSR1);
    if (!spinUntil([&] { return dumps().size() > before; }, 1000))
        return {};
    return dumps().last();
}

int SessionApp::field(const QString &name)
{
    const auto m = QRegularExpression(QStringLiteral("\\b%1=(\\d+)").arg(name)).match(stateLine());
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace velmora::test
