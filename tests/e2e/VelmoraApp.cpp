// Launching, signalling and reading the built application.
#include "VelmoraApp.h"

#include "support/Images.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <csignal>

#include "support/StopProcess.h"
#include "support/Wait.h"

namespace velmora::test {

// Runs the built program as a child process with its own config folder and talks to it from
// outside. Preferences are written to an ini file before launch, stderr is collected line by line
// into log_, and SIGUSR1 makes the app print a state line that stateLine() and field() read back.
// The waiting methods poll that log, and the child is stopped when the object goes away.
VelmoraApp::~VelmoraApp()
{
    stopProcess(app_);
}

QString VelmoraApp::buildDir()
{
    // VELMORA_BUILD_DIR, else the folder above this test binary (build/tests).
    const QString fromEnv = qEnvironmentVariable("VELMORA_BUILD_DIR");
    return fromEnv.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..") : fromEnv;
}

void VelmoraApp::setPreference(const QString &key, const QVariant &value)
{
    // The temporary QSettings writes its file when it is destroyed at the end of this statement,
    // so the value is on disk before a later launch.
    QSettings(config_.path() + QStringLiteral("/Velmora/Velmora.ini"), QSettings::IniFormat).setValue(key, value);
}

bool VelmoraApp::launch(const QString &display, const QMap<QString, QString> &switches)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
    // Inserted last, so a switch can override any variable set above.
    for (auto it = switches.begin(); it != switches.end(); ++it)
        env.insert(it.key(), it.value());
    app_.setProcessEnvironment(env);
    QObject::connect(&app_, &QProcess::readyReadStandardError, &app_, [this] {
        while (app_.canReadLine())
            log_ << QString::fromUtf8(app_.readLine()).trimmed();
    });
    // canReadLine and readLine work on the current read channel, which is stdout by default.
    app_.setReadChannel(QProcess::StandardError);
    // The app starts with SIGUSR1 ignored (inherited) until it installs its dump, so an early ask
    // is lost instead of ending it.
    ::signal(SIGUSR1, SIG_IGN);
    app_.start(executable.isEmpty() ? buildDir() + QStringLiteral("/bin/velmora") : executable, {});
    if (!app_.waitForStarted(5000))
        return false;
    // The expected zone fits a 1512 x 982 screen: (1512 - 200) / 2 = 656 and 982 - 4 = 978. Any
    // other zone makes launch return false after 15 s.
    return spinUntil([this] { return stateLine().contains(QStringLiteral("zone={{656, 978}, {200, 4}}")); }, 15000);
}

QString VelmoraApp::stateLine()
{
    const auto dumps = [this] { return log_.filter(QStringLiteral("Notch STATE: ")).size(); };
    // Counted before the signal, so an older dump is never taken for the answer: with 3 logged, it
    // waits for a fourth.
    const qsizetype before = dumps();
    const qint64 pid = app_.processId();
    if (pid <= 0)
        return {}; // never signal pid 0: that would reach our whole process group
    ::kill(pid_t(pid), SIGUSR1);
    if (!spinUntil([&] { return dumps() > before; }, 1000))
        return {};
    return log_.filter(QStringLiteral("Notch STATE: ")).last();
}

int VelmoraApp::field(const QString &name)
{
    // Reads only the leading digits, so a negative value, a missing field or an unanswered dump
    // gives -1.
    const auto m = QRegularExpression(QStringLiteral("\\b%1=(\\d+)").arg(name)).match(stateLine());
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString VelmoraApp::waitForLine(const QString &text, int timeoutMs)
{
    // Lines logged before the call count too, so this can return at once.
    if (!spinUntil([&] { return !log_.filter(text).isEmpty(); }, timeoutMs))
        return {};
    return log_.filter(text).last();
}

QByteArray coverPng(const QColor &left, const QColor &right, int size)
{
    const QImage image = halvesImage(left, right, size);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

bool near(QRgb a, const QColor &b, int tolerance)
{
    // The limit is inclusive and per channel, and alpha is ignored: with tolerance 12, a blue of
    // 200 accepts 188 to 212.
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

VelmoraRun runVelmora(const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(VelmoraApp::buildDir() + QStringLiteral("/bin/velmora"), arguments);
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished(2000);
        return {};
    }
    // The exit code means something only after a normal exit, so a crash is reported as -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

} // namespace velmora::test
