// The built application, run by an end-to-end test on a given X display: its own settings folder,
// its standard-error lines collected, the SIGUSR1 state line on request, snapshots read back.
// Stops exactly the process it started.
#pragma once
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

namespace velmora::test {

class VelmoraApp {
public:
    VelmoraApp() = default;
    ~VelmoraApp(); // terminates the app, then kills it if it lingers
    VelmoraApp(const VelmoraApp &) = delete;
    VelmoraApp &operator=(const VelmoraApp &) = delete;

    // Written before launch into the app's own Velmora.ini.
    void setPreference(const QString &key, const QVariant &value);
    // Starts the app with these extra environment variables; true once it has placed its panel
    // (its state line names the strip behind the notch of a 1512 x 982 screen).
    bool launch(const QString &display, const QMap<QString, QString> &switches = {});

    // Asks for the state line (SIGUSR1); empty when the app does not answer within a second.
    QString stateLine();
    // A numeric field of the state line ("expanded", "pinned", "pill"); -1 when absent.
    int field(const QString &name);
    // Waits for a log line containing `text` and returns the last such line (empty on time-out).
    QString waitForLine(const QString &text, int timeoutMs);

    const QStringList &log() const { return log_; }
    QString logText() const { return log_.join(QLatin1Char('\n')); }
    QProcess &process() { return app_; }
    QString configDir() const { return config_.path(); }

    static QString buildDir();
    // The executable launched: the build tree's bin/velmora unless set (an installed one).
    QString executable;

private:
    QTemporaryDir config_;
    QProcess app_;
    QStringList log_;
};

// The built velmora run once in `env` with these arguments (`--media-key` or `--panel` for the
// running one, or a word it refuses): its exit status (-1 when it did not end) and its output.
struct VelmoraRun {
    int status = -1;
    QString output;
};
VelmoraRun runVelmora(const QStringList &arguments, const QProcessEnvironment &env);

// A PNG of `size` x `size` pixels, left half `left`, right half `right`.
QByteArray coverPng(const QColor &left, const QColor &right, int size = 64);

// True when the two colours differ by at most `tolerance` in each channel.
bool near(QRgb a, const QColor &b, int tolerance = 24);

} // namespace velmora::test
