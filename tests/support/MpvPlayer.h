// Real players for tests: tagged tones made by sox with a cover beside them, and mpv playing them
// with its MPRIS plugin on the current session bus. Everything started here is stopped by its pid.
#pragma once
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace velmora::test {

class SessionUser;

// Two tagged tones ("Tone One" by Ann, "Tone Two" by Bob, album "Test Tones", 120 s each) and a
// 40 x 30 cover.jpg (orange left half, violet right half), made once per test binary.
struct Tones {
    QString dir, one, two, cover;
    QByteArray coverBytes;
};
const Tones &tones();
// A 120 s tagged tone of `hz` at `path` (album "Test Tones"); false when sox failed.
bool makeTone(const QString &path, const char *title, const char *artist, int hz);

// One mpv playing both tones in a loop, silent, on the current session bus.
class Mpv {
public:
    Mpv();
    explicit Mpv(const QStringList &files); // these files instead of the two tones
    // The two tones, copied into the user's home, played as that user on its session bus.
    explicit Mpv(const SessionUser &user);
    ~Mpv(); // kills exactly this mpv
    Mpv(const Mpv &) = delete;
    Mpv &operator=(const Mpv &) = delete;
    qint64 pid() const { return process_.processId(); }
    // Waits until playerctl sees it playing; false on time-out.
    bool waitPlaying(const QString &player = QStringLiteral("mpv"));
    // playerctl's status of this mpv ("Playing", "Paused"), asked as the user that runs it.
    QString status() const;
    // playerctl's position of this mpv in seconds; negative when it gave none.
    double position() const;

private:
    void start(const QStringList &files);

    QProcess process_;
    const SessionUser *user_ = nullptr;
};

// playerctl's answer, trimmed; empty on failure.
QString playerctl(const QStringList &arguments);

} // namespace velmora::test
