// Tones made by sox, mpv players and playerctl read-outs.
#include "support/MpvPlayer.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <csignal>

#include "support/SessionUser.h"
#include "support/Wait.h"

namespace velmora::test {

// Drives three external programs: sox makes the tones, mpv plays them and playerctl reads the
// player's state over the session bus. tones() makes its files on first use and keeps them until
// the process ends. The Mpv constructors all end in start(), which launches without waiting, so
// waitPlaying() comes before any check of status or position. With a SessionUser, user_ is set and
// the queries run as that user; otherwise they go through playerctl() on the current bus.
bool makeTone(const QString &path, const char *title, const char *artist, int hz)
{
    QProcess sox;
    // "-n" means no input file, and the options before `path` describe the output. The words after
    // it are effects: a 120 s sine of `hz`, turned down to 0.2.
    sox.start(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
                                      QStringLiteral("2"), QStringLiteral("--comment"), QStringLiteral("TITLE=%1").arg(QLatin1String(title)),
                                      QStringLiteral("--add-comment"), QStringLiteral("ARTIST=%1").arg(QLatin1String(artist)),
                                      QStringLiteral("--add-comment"), QStringLiteral("ALBUM=Test Tones"), path,
                                      QStringLiteral("synth"), QStringLiteral("120"), QStringLiteral("sine"), QString::number(hz),
                                      QStringLiteral("vol"), QStringLiteral("0.2")});
    return sox.waitForFinished(60000) && sox.exitCode() == 0;
}

const Tones &tones()
{
    static QTemporaryDir dir;
    // A function-local static is initialised once, so later calls return the same files. `dir`
    // comes first because the initialiser needs its path.
    static Tones t = [] {
        Tones made;
        made.dir = dir.path();
        made.one = dir.filePath(QStringLiteral("one.flac"));
        made.two = dir.filePath(QStringLiteral("two.flac"));
        made.cover = dir.filePath(QStringLiteral("cover.jpg"));
        makeTone(made.one, "Tone One", "Ann", 440);
        makeTone(made.two, "Tone Two", "Bob", 660);
        // Two colours, so the panel's tint (one per half) and the thumbnail are easy to tell.
        QImage cover(40, 30, QImage::Format_RGB32);
        QPainter paint(&cover);
        paint.fillRect(0, 0, 20, 30, QColor(230, 120, 30));
        paint.fillRect(20, 0, 20, 30, QColor(110, 50, 200));
        // Painting has to end before the image is saved, while the painter no longer holds it.
        paint.end();
        cover.save(made.cover, "JPG", 95);
        // Read back from disk, so coverBytes are the file's exact bytes; they stay empty if it
        // cannot be opened.
        QFile f(made.cover);
        if (f.open(QIODevice::ReadOnly))
            made.coverBytes = f.readAll();
        return made;
    }();
    return t;
}

Mpv::Mpv() : Mpv(QStringList{tones().one, tones().two}) {}

Mpv::Mpv(const QStringList &files) { start(files); }

Mpv::Mpv(const SessionUser &user) : user_(&user)
{
    // Preparing and copying come before start(), because QProcess takes its environment at launch
    // and mpv is given the copies' paths. The cover is handed over too, though mpv is not told its
    // path.
    user.prepare(process_, user.environment());
    user.give(tones().cover);
    start({user.give(tones().one), user.give(tones().two)});
}

void Mpv::start(const QStringList &files)
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Standard output is thrown away, while errors still reach the test's own error output.
    process_.setStandardOutputFile(QProcess::nullDevice());
    // The null audio output needs no sound device, and the loop keeps the player running after the
    // two tones' 240 s.
    process_.start(QStringLiteral("mpv"), QStringList{QStringLiteral("--no-video"), QStringLiteral("--ao=null"),
                                                      QStringLiteral("--loop-playlist=inf"), QStringLiteral("--really-quiet")}
                                              + files);
}

Mpv::~Mpv()
{
    if (process_.state() != QProcess::NotRunning) {
        ::kill(pid_t(process_.processId()), SIGKILL); // also ends a stopped (SIGSTOP) player
        // Reaps the killed process, so it is gone before the QProcess is destroyed.
        process_.waitForFinished(10000);
    }
}

bool Mpv::waitPlaying(const QString &player)
{
    const QStringList args{QStringLiteral("-p"), player, QStringLiteral("status")};
    // Runs playerctl afresh on each check, since one read-out would never change; through
    // playerctl() a single check can itself block for up to 10 s.
    const auto status = [&] { return user_ ? user_->run(QStringLiteral("playerctl"), args) : playerctl(args); };
    return spinUntil([&] { return status() == QLatin1String("Playing"); }, 30000);
}

QString Mpv::status() const
{
    const QStringList args{QStringLiteral("-p"), QStringLiteral("mpv"), QStringLiteral("status")};
    return user_ ? user_->run(QStringLiteral("playerctl"), args) : playerctl(args);
}

double Mpv::position() const
{
    const QStringList args{QStringLiteral("-p"), QStringLiteral("mpv"), QStringLiteral("position")};
    bool ok = false;
    const double seconds = (user_ ? user_->run(QStringLiteral("playerctl"), args) : playerctl(args)).trimmed().toDouble(&ok);
    // An empty or non-numeric answer gives -1, which keeps it apart from 0, a track's real start.
    return ok ? seconds : -1;
}

QString playerctl(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("playerctl"), arguments);
    // False also when playerctl could not be started. A hung one is killed and reaped, and its
    // partial output is dropped.
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace velmora::test
