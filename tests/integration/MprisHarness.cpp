// Tones, mpv, playerctl and perl runs for the Now Playing tests.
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

namespace {
bool makeTone(const QString &path, const char *title, const char *artist, int hz)
{
    QProcess sox;
    sox.start(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
                                      QStringLiteral("2"), QStringLiteral("--comment"), QStringLiteral("TITLE=%1").arg(QLatin1String(title)),
                                      QStringLiteral("--add-comment"), QStringLiteral("ARTIST=%1").arg(QLatin1String(artist)),
                                      QStringLiteral("--add-comment"), QStringLiteral("ALBUM=Test Tones"), path,
                                      QStringLiteral("synth"), QStringLiteral("120"), QStringLiteral("sine"), QString::number(hz),
                                      QStringLiteral("vol"), QStringLiteral("0.2")});
    return sox.waitForFinished(60000) && sox.exitCode() == 0;
}
} // namespace

const Tones &tones()
{
    static QTemporaryDir dir;
    static Tones t = [] {
        Tones made;
        made.dir = dir.path();
        made.one = dir.filePath(QStringLiteral("one.flac"));
        made.two = dir.filePath(QStringLiteral("two.flac"));
        made.cover = dir.filePath(QStringLiteral("cover.jpg"));
        makeTone(made.one, "Tone One", "Ann", 440);
        makeTone(made.two, "Tone Two", "Bob", 660);
        QImage cover(40, 30, QImage::Format_RGB32);
        cover.fill(Qt::blue);
        cover.save(made.cover, "JPG");
        QFile f(made.cover);
        if (f.open(QIODevice::ReadOnly))
            made.coverBytes = f.readAll();
        return made;
    }();
    return t;
}

Mpv::Mpv()
{
    const Tones &t = tones();
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start(QStringLiteral("mpv"), {QStringLiteral("--no-video"), QStringLiteral("--ao=null"),
                                           QStringLiteral("--loop-playlist=inf"), QStringLiteral("--really-quiet"), t.one, t.two});
}

Mpv::~Mpv()
{
    if (process_.state() != QProcess::NotRunning) {
        ::kill(pid_t(process_.processId()), SIGKILL); // also ends a stopped (SIGSTOP) player
        process_.waitForFinished(10000);
    }
}

bool Mpv::waitPlaying(const QString &player)
{
    return spinUntil([&] { return playerctl({QStringLiteral("-p"), player, QStringLiteral("status")}) == QLatin1String("Playing"); },
                     30000);
}

QString playerctl(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("playerctl"), arguments);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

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
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace velmora::test
