// The built application under its own X server: the real pointer, moved by xdotool, opens and
// closes the panel; the SIGUSR1 state line and the panel window's geometry say what the user
// sees. The screen is 1512 x 982 without a notch, so the open panel is 480 x 136 at (516, 0),
// the pill 264 x 24 at (624, 0) and the strip behind the notch the top 4 rows of x 656..855.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

#include "ArtServer.h"
#include "XSession.h"
#include "support/PrivateBus.h"
#include "support/Wait.h"

using namespace velmora::test;

namespace {
const QRect openFrame(516, 0, 480, 136);
const QRect pillFrame(624, 0, 264, 24);
constexpr int stripX = 756;

// The build tree: VELMORA_BUILD_DIR, else the folder above this test binary (build/tests).
QString buildDir()
{
    const QString fromEnv = qEnvironmentVariable("VELMORA_BUILD_DIR");
    return fromEnv.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..") : fromEnv;
}

class HoverEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        x.movePointer(100, 500); // away from the notch before the app looks
    }

    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.terminate(); // exactly the app we started
            if (!app.waitForFinished(5000))
                app.kill();
        }
    }

    void setPreference(const QString &key, const QVariant &value)
    {
        QSettings(config.path() + QStringLiteral("/Velmora/Velmora.ini"), QSettings::IniFormat).setValue(key, value);
    }

    void launch(const QMap<QString, QString> &switches = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), x.display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        for (auto it = switches.begin(); it != switches.end(); ++it)
            env.insert(it.key(), it.value());
        app.setProcessEnvironment(env);
        QObject::connect(&app, &QProcess::readyReadStandardError, [this] {
            while (app.canReadLine())
                log << QString::fromUtf8(app.readLine()).trimmed();
        });
        app.setReadChannel(QProcess::StandardError);
        // The app starts with SIGUSR1 ignored (inherited) until it installs its dump, so an early
        // ask is lost instead of ending it.
        ::signal(SIGUSR1, SIG_IGN);
        app.start(buildDir() + QStringLiteral("/bin/velmora"), {});
        ASSERT_TRUE(app.waitForStarted(5000));
        // Ready once the panel has been placed: the dump then names the strip behind the notch.
        ASSERT_TRUE(spinUntil([this] { return stateLine().contains(QStringLiteral("zone={{656, 978}, {200, 4}}")); }, 10000))
            << log.join(QLatin1Char('\n')).toStdString();
    }

    // Asks the running app for its state line (SIGUSR1) and returns it.
    QString stateLine()
    {
        const auto dumps = [this] { return log.filter(QStringLiteral("Notch STATE: ")).size(); };
        const qsizetype before = dumps();
        const qint64 pid = app.processId();
        if (pid <= 0)
            return {}; // never signal pid 0: that would reach our whole process group
        ::kill(pid_t(pid), SIGUSR1);
        if (!spinUntil([&] { return dumps() > before; }, 1000))
            return {};
        return log.filter(QStringLiteral("Notch STATE: ")).last();
    }

    int field(const QString &name)
    {
        const auto m = QRegularExpression(QStringLiteral("\\b%1=(\\d+)").arg(name)).match(stateLine());
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    bool expanded() { return field(QStringLiteral("expanded")) == 1; }

    bool panelAt(const QRect &frame)
    {
        const auto w = x.window(QStringLiteral("Velmora panel"));
        return w && w->viewable && w->geometry == frame;
    }

    void openThroughTheStrip()
    {
        x.movePointer(stripX, 0);
        ASSERT_TRUE(spinUntil([this] { return expanded(); }, 3000)) << stateLine().toStdString();
        ASSERT_TRUE(spinUntil([this] { return panelAt(openFrame); }, 3000));
    }

    PrivateBus bus;
    XSession x{1512, 982};
    QTemporaryDir config;
    QProcess app;
    QStringList log;
};
} // namespace

TEST_F(HoverEndToEnd, PushedIntoTheStripAndHeldItOpensToTheFullFrame)
{
    launch();
    EXPECT_EQ(field(QStringLiteral("expanded")), 0);
    EXPECT_EQ(field(QStringLiteral("pinned")), 0);
    EXPECT_TRUE(stateLine().contains(QStringLiteral("mode=player")));
    openThroughTheStrip();
    EXPECT_TRUE(stateLine().contains(QStringLiteral("panelFrame={{516, 846}, {480, 136}} full={{516, 846}, {480, 136}}")));
    EXPECT_EQ(app.state(), QProcess::Running); // the dumps did not end it
}

TEST_F(HoverEndToEnd, BrushedAlongTheMenuBarItStaysClosed)
{
    launch();
    for (int px = 560; px <= 960; px += 20) {
        x.movePointer(px, 10);
        spinFor(30);
    }
    x.movePointer(stripX, 10);
    spinFor(600); // well past the hover delay, just below the strip
    EXPECT_FALSE(expanded());
    const auto w = x.window(QStringLiteral("Velmora panel"));
    EXPECT_FALSE(w && w->viewable); // no track: nothing shows while closed
}

TEST_F(HoverEndToEnd, LeavingBelowTheOpenPanelClosesItToThePill)
{
    ArtServer art;
    launch({{QStringLiteral("VELMORA_FAKE_ART"), art.url().toString()}});
    ASSERT_TRUE(spinUntil([this] { return field(QStringLiteral("pill")) == 1; }, 5000));
    ASSERT_TRUE(spinUntil([this] { return panelAt(pillFrame); }, 3000)); // the pill shows the track
    openThroughTheStrip();

    x.movePointer(stripX, openFrame.bottom() + 10); // inside the 16 pt margin
    spinFor(700);
    EXPECT_TRUE(expanded());

    x.movePointer(stripX, openFrame.bottom() + 20);
    EXPECT_TRUE(spinUntil([this] { return !expanded(); }, 3000));
    EXPECT_TRUE(spinUntil([this] { return panelAt(pillFrame); }, 3000)) << stateLine().toStdString();
}

TEST_F(HoverEndToEnd, LooseHoverOpensOverThePillWhileATrackShows)
{
    ArtServer art;
    setPreference(QStringLiteral("strictHover"), false);
    launch({{QStringLiteral("VELMORA_FAKE_ART"), art.url().toString()}});
    ASSERT_TRUE(spinUntil([this] { return field(QStringLiteral("pill")) == 1; }, 5000));
    x.movePointer(pillFrame.left() + 4, 12); // over the pill's left wing, outside the notch rectangle
    EXPECT_TRUE(spinUntil([this] { return expanded(); }, 3000)) << stateLine().toStdString();
    EXPECT_TRUE(spinUntil([this] { return panelAt(openFrame); }, 3000));
}

TEST_F(HoverEndToEnd, PinnedAtLaunchTheOpenPanelIsSnapshotted)
{
    ArtServer art;
    QTemporaryDir out;
    const QString png = out.path() + QStringLiteral("/panel");
    launch({{QStringLiteral("VELMORA_FAKE_ART"), art.url().toString()},
            {QStringLiteral("VELMORA_FAKE_TITLE"), QStringLiteral("Night Drive")},
            {QStringLiteral("VELMORA_SHOW"), QStringLiteral("1")},
            {QStringLiteral("VELMORA_SNAPSHOT"), png}});
    EXPECT_EQ(field(QStringLiteral("pinned")), 1);
    EXPECT_TRUE(spinUntil([this] { return panelAt(openFrame); }, 3000));

    ASSERT_TRUE(spinUntil([this] { return !log.filter(QStringLiteral("snapshot written to ")).isEmpty(); }, 10000));
    const QString written = log.filter(QStringLiteral("snapshot written to ")).last();
    EXPECT_TRUE(written.startsWith(QStringLiteral("snapshot written to %1; state=").arg(png))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("Night Drive")));
    EXPECT_TRUE(written.endsWith(QStringLiteral("frame={{516, 846}, {480, 136}}; level=1001"))) << written.toStdString();
    EXPECT_TRUE(log.filter(QRegularExpression(QStringLiteral("^tint colors: .* tintAlpha=0\\.0 glassAlpha=0\\.0$"))).size() == 1);

    const QImage image(png, "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), openFrame.size());
    EXPECT_EQ(qAlpha(image.pixel(1, 134)), 0);    // a rounded bottom corner
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 255);    // square top corners
    EXPECT_EQ(qAlpha(image.pixel(240, 130)), 255); // solid black body

    // Pinned: the pointer far away never closes it.
    x.movePointer(100, 900);
    spinFor(600);
    EXPECT_TRUE(expanded());
}
