// Real parts for the Now Playing tests: tagged tones made by sox with a cover beside them, mpv
// players with the MPRIS plugin, playerctl read-outs, and Quillfeed run through /usr/bin/perl.
// Everything started here is stopped by its own pid.
#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace velmora::test {

// Two tagged tones ("Tone One" by Ann, "Tone Two" by Bob, album "Test Tones", 120 s each) and a
// 40 x 30 cover.jpg, made once per test binary.
struct Tones {
    QString dir, one, two, cover;
    QByteArray coverBytes;
};
const Tones &tones();

// One mpv playing both tones in a loop, silent, on the current session bus.
class Mpv {
public:
    Mpv();
    ~Mpv(); // kills exactly this mpv
    qint64 pid() const { return process_.processId(); }
    // Waits until playerctl sees it playing; false on time-out.
    bool waitPlaying(const QString &player = QStringLiteral("mpv"));

private:
    QProcess process_;
};

// playerctl's answer, trimmed; empty on failure.
QString playerctl(const QStringList &arguments);

QString quillfeedPath();

// Quillfeed's np_stream inside /usr/bin/perl, its lines collected as they come.
class StreamRun {
public:
    StreamRun();
    ~StreamRun();
    // The next line not yet taken, parsed; an empty object on time-out.
    QJsonObject next(int timeoutMs = 10000);
    QByteArray nextRaw(int timeoutMs = 10000);
    QProcess &process() { return process_; }

private:
    QProcess process_;
    QByteArray pending_;
};

// Runs np_command with NP_CMD (and NP_ARG when given) and waits for its exit status.
int runCommand(const QString &command, const QString &arg = {});

} // namespace velmora::test
