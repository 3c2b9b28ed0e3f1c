// Quillfeed runs under perl for the Now Playing tests.
#include "integration/MprisHarness.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>

#include "sources/SystemNowPlaying.h"
#include "support/Wait.h"

namespace velmora::test {

// Starts perl with SystemNowPlaying's program and the Quillfeed library, in one of two ways.
// StreamRun keeps one np_stream process alive and cuts its output into lines, which next parses as
// JSON; runCommand starts a np_command process for a single command and blocks until it ends.
QString quillfeedPath()
{
    // The test binaries live in <build>/tests; VELMORA_BUILD_DIR, when set, names <build>.
    const QString build = qEnvironmentVariable("VELMORA_BUILD_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    return QFileInfo(build + QStringLiteral("/lib/velmora/Quillfeed.so")).absoluteFilePath();
}

StreamRun::StreamRun()
{
    process_.start(QStringLiteral("/usr/bin/perl"),
                   {QStringLiteral("-e"), SystemNowPlaying::perlProgram(), quillfeedPath(), QStringLiteral("np_stream")});
}

StreamRun::~StreamRun()
{
    // Killing and then waiting reaps the child, so the QProcess is not destroyed while its process
    // still runs.
    if (process_.state() != QProcess::NotRunning) {
        ::kill(pid_t(process_.processId()), SIGKILL);
        process_.waitForFinished(10000);
    }
}

QByteArray StreamRun::nextRaw(int timeoutMs)
{
    spinUntil([&] {
        pending_ += process_.readAllStandardOutput();
        return pending_.contains('\n');
    }, timeoutMs);
    // Output arrives in arbitrary pieces. With "A\nB" pending, this call returns "A" and "B" stays
    // until its newline comes, even across a time-out.
    const qsizetype end = pending_.indexOf('\n');
    if (end < 0)
        return {};
    const QByteArray line = pending_.left(end);
    pending_.remove(0, end + 1);
    return line;
}

QJsonObject StreamRun::next(int timeoutMs)
{
    return QJsonDocument::fromJson(nextRaw(timeoutMs)).object();
}

int runCommand(const QString &command, const QString &arg)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NP_CMD"), command);
    // Tests for null, not empty: an empty but non-null string is still passed on as NP_ARG.
    if (!arg.isNull())
        env.insert(QStringLiteral("NP_ARG"), arg);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("/usr/bin/perl"),
            {QStringLiteral("-e"), SystemNowPlaying::perlProgram(), quillfeedPath(), QStringLiteral("np_command")});
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    // A crash gives -1, the same as a time-out.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace velmora::test
