// The settings window in the built application under its own X server: the panel's gear opens
// it, its pill switch hides the pill at once, a second start of velmora hands over to the first
// and exits 0, and the snapshot writes the window's picture. The screen is 1512 x 982 without a
// notch: the open panel is 480 x 136 at (516, 0), its gear centred at (971, 12).
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "VelmoraApp.h"
#include "XSession.h"
#include "support/PrivateBus.h"
#include "support/Wait.h"

using namespace velmora::test;

namespace {
const QString settingsTitle = QStringLiteral("Velmora Settings");
// The panel is centred, (1512 - 480) / 2 = 516, and ends at 996, so the gear's centre is 25 pixels
// from its right edge. Another screen width moves this point.
const QPoint gear(971, 12);
// The "Show song around the notch" switch in the window scrolled to its top.
const QPoint pillSwitchInWindow(507, 349);

class SettingsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        // The application opens its panel on a push against the top edge, so the pointer starts
        // far below it.
        x.movePointer(100, 500);
    }
    // Waits up to five seconds for a window that exists and is viewable. One lookup serves both
    // tests, so they speak of the same moment.
    bool settingsShown()
    {
        return spinUntil([this] {
            const auto w = x.window(settingsTitle);
            return w && w->viewable;
        }, 5000);
    }
    // A track without a player: it is enough for the pill to show, though the artwork it names
    // does not exist.
    QMap<QString, QString> fakeTrack() const
    {
        return {{QStringLiteral("VELMORA_FAKE_ART"), QStringLiteral("file:///nonexistent/cover.png")}};
    }

    // Members are destroyed in reverse order, so the application goes first, while its display and
    // its bus are still there.
    PrivateBus bus;
    XSession x{1512, 982};
    VelmoraApp app;
};
} // namespace

TEST_F(SettingsEndToEnd, GearOpensTheSettingsWindow)
{
    ASSERT_TRUE(app.launch(x.display(), {{QStringLiteral("VELMORA_SHOW"), QStringLiteral("1")}})) << app.logText().toStdString();
    ASSERT_TRUE(spinUntil([this] { return app.field(QStringLiteral("expanded")) == 1; }, 5000));
    spinFor(500); // the open animation
    // Without this a window that was open from the start would pass for one the gear opened.
    EXPECT_FALSE(x.window(settingsTitle)) << "not before it is asked for";
    x.click(gear.x(), gear.y());
    ASSERT_TRUE(settingsShown()) << app.logText().toStdString();
    EXPECT_EQ(x.window(settingsTitle)->geometry.size(), QSize(580, 860));
}

TEST_F(SettingsEndToEnd, PillSwitchHidesThePillAtOnce)
{
    // The pill needs a track to show at all, and the settings window is opened at the start,
    // without the gear.
    auto switches = fakeTrack();
    switches.insert(QStringLiteral("VELMORA_SETTINGS"), QStringLiteral("1"));
    ASSERT_TRUE(app.launch(x.display(), switches)) << app.logText().toStdString();
    ASSERT_TRUE(spinUntil([this] { return app.field(QStringLiteral("pill")) == 1 && app.field(QStringLiteral("panelVisible")) == 1; },
                          10000)) << app.stateLine().toStdString();
    ASSERT_TRUE(settingsShown());
    spinFor(300);
    const QRect window = x.window(settingsTitle)->geometry;
    // The switch is known by its place in the window, and the window's own corner is added: with
    // the window at (466, 61) the click lands at (973, 410).
    x.click(window.x() + pillSwitchInWindow.x(), window.y() + pillSwitchInWindow.y());
    // The short limit is the point of the test: the switch must act directly and not by way of the
    // saved file.
    EXPECT_TRUE(spinUntil([this] { return app.field(QStringLiteral("pill")) == 0; }, 1000)) << app.stateLine().toStdString();
    EXPECT_EQ(app.field(QStringLiteral("panelVisible")), 0) << "the pill is gone from the screen";
    // The file is written off the main thread, a moment later.
    const QString file = app.configDir() + QStringLiteral("/Velmora/Velmora.ini");
    // Each try makes a new QSettings, so the file is read again. The INI format gives values back
    // as text, hence the comparison with the word "false".
    EXPECT_TRUE(spinUntil([&] {
        QSettings stored(file, QSettings::IniFormat);
        return stored.value(QStringLiteral("showPill")).toString() == QLatin1String("false");
    }, 3000));
}

TEST_F(SettingsEndToEnd, AnEditOfTheSettingsFileAppliesWhileRunning)
{
    ASSERT_TRUE(app.launch(x.display(), fakeTrack())) << app.logText().toStdString();
    ASSERT_TRUE(spinUntil([this] { return app.field(QStringLiteral("pill")) == 1 && app.field(QStringLiteral("panelVisible")) == 1; },
                          10000)) << app.stateLine().toStdString();
    // Written only after the pill is seen, so its going can come from nothing but the edit. The
    // limit is longer than for the switch, as the change of the file has to be noticed first.
    app.setPreference(QStringLiteral("showPill"), false); // as an editor would, from outside
    EXPECT_TRUE(spinUntil([this] { return app.field(QStringLiteral("pill")) == 0; }, 3000)) << app.stateLine().toStdString();
    EXPECT_TRUE(spinUntil([this] { return app.field(QStringLiteral("panelVisible")) == 0; }, 1000))
        << "the pill is gone from the screen";
}

TEST_F(SettingsEndToEnd, SecondStartHandsOverToTheRunningOne)
{
    ASSERT_TRUE(app.launch(x.display())) << app.logText().toStdString();
    EXPECT_FALSE(x.window(settingsTitle));

    QProcess second;
    // The same display and folders as the first one, without which the second would not find it.
    QProcessEnvironment env = app.process().processEnvironment();
    second.setProcessEnvironment(env);
    // Both output channels are read as one, so the search for "Media keys" below covers standard
    // error too.
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(VelmoraApp::buildDir() + QStringLiteral("/bin/velmora"), {});
    // A second start that did not hand over would keep running and fail here. The exit code means
    // something only after a normal exit, hence both checks.
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    const QString output = QString::fromUtf8(second.readAll());
    EXPECT_FALSE(output.contains(QStringLiteral("Media keys"))) << "the second start took no keys: " << output.toStdString();
    ASSERT_TRUE(settingsShown()) << "the running one shows its settings";
    EXPECT_EQ(app.process().state(), QProcess::Running);
    EXPECT_EQ(app.field(QStringLiteral("panelVisible")), 0) << "no second panel, and the first stays as it was";
}

TEST_F(SettingsEndToEnd, SnapshotWritesTheSettingsWindow)
{
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("shot"));
    ASSERT_TRUE(app.launch(x.display(), {{QStringLiteral("VELMORA_SETTINGS"), QStringLiteral("1")},
                                         {QStringLiteral("VELMORA_SNAPSHOT"), path}}))
        << app.logText().toStdString();
    // The picture is opened only after the application reports it written, since before that the
    // file may be missing or incomplete.
    ASSERT_FALSE(app.waitForLine(QStringLiteral("snapshot written to"), 10000).isEmpty()) << app.logText().toStdString();
    const QImage shot(path + QStringLiteral("-settings.png"));
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(580, 860));
    // The two tones lie close together, about (33, 33, 41) for the background and (28, 28, 31) for
    // the card, so the tolerance has to be small.
    EXPECT_TRUE(near(shot.pixel(8, 8), QColor::fromRgbF(0.13f, 0.13f, 0.16f), 3)) << "the window's background";
    EXPECT_TRUE(near(shot.pixel(32, 240), QColor::fromRgbF(0.11f, 0.11f, 0.12f), 3)) << "inside the Launch card";
    const QString keep = qEnvironmentVariable("VELMORA_E2E_PNG_DIR"); // scripts/docs-pngs.sh
    if (!keep.isEmpty() && QDir().mkpath(keep))
        shot.save(keep + QStringLiteral("/settings.png"));
}

TEST_F(SettingsEndToEnd, MenuShortcutClosesTheSettingsWindow)
{
    // The key is given through the environment and the result read from the log: handled, and
    // hidden without being minimised. The check after it asks the X server for the same.
    ASSERT_TRUE(app.launch(x.display(), {{QStringLiteral("VELMORA_TEST_KEY"), QStringLiteral("w")}})) << app.logText().toStdString();
    EXPECT_FALSE(app.waitForLine(QStringLiteral("TESTKEY cmd+w handled=1 visible=0 miniaturized=0"), 8000).isEmpty())
        << app.logText().toStdString();
    EXPECT_FALSE(x.window(settingsTitle) && x.window(settingsTitle)->viewable) << "closed, so hidden";
}
