// The self-repair of the built application under its own X server: the watchdog restarts a
// stopped hover timer, forced stuck states are brought back or cleared, another program's window
// over the open panel is named, the sensor stays above the pill, a seek drag out of the panel
// keeps it open, and the diagnostic self-tests write their lines. The screen is 1512 x 982
// without a notch: the open panel is 480 x 136 at (516, 0), the pill 264 x 24 at (624, 0).
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "VelmoraApp.h"
#include "XClient.h"
#include "XSession.h"
#include "support/LocalHttpServer.h"
#include "support/PrivateBus.h"
#include "support/Wait.h"

using namespace velmora::test;

namespace {
const QRect openFrame(516, 0, 480, 136);
const QRect pillFrame(624, 0, 264, 24);
constexpr int stripX = 756;
const QString stuckDrag = QStringLiteral("Notch: clearing a stuck timeline drag");
const QString refront = QStringLiteral("Notch: open panel was not on this screen, bringing it here. ");

// Just enough of logind on a private bus: the Manager answers GetSession with one session, and
// the test sends the session's and the manager's signals.
class FakeLogind : public QDBusVirtualObject {
public:
    static constexpr const char *sessionPath = "/org/freedesktop/login1/session/_31";

    explicit FakeLogind(const QString &address)
        : connection_(QDBusConnection::connectToBus(address, QStringLiteral("fake-logind")))
    {
        connection_.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), this);
        registered_ = connection_.registerService(QStringLiteral("org.freedesktop.login1"));
    }
    ~FakeLogind() override
    {
        connection_.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
    }
    bool registered() const { return registered_; }
    bool asked() const { return asked_; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.member() != QLatin1String("GetSession"))
            return false;
        asked_ = true;
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(QLatin1String(sessionPath)))));
        return true;
    }
    QString introspect(const QString &) const override { return {}; }

    void sessionBecameActive()
    {
        QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(sessionPath), QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        signal << QStringLiteral("org.freedesktop.login1.Session") << QVariantMap{{QStringLiteral("Active"), true}}
               << QStringList();
        connection_.send(signal);
    }
    void woke()
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForSleep"));
        signal << false;
        connection_.send(signal);
    }

private:
    QDBusConnection connection_;
    bool registered_ = false;
    bool asked_ = false;
};

class SelfHealEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        ASSERT_TRUE(art.isListening());
        art.route("/art.png", {200, coverPng(QColor(40, 90, 200), QColor(40, 90, 200)), "image/png"});
        x.movePointer(100, 500); // away from the notch before the app looks
    }

    void launch(QMap<QString, QString> switches = {})
    {
        ASSERT_TRUE(app.launch(x.display(), switches)) << app.logText().toStdString();
    }
    QString fakeArt() const { return art.url("/art.png").toString(); }

    int field(const QString &name) { return app.field(name); }
    bool expanded() { return field(QStringLiteral("expanded")) == 1; }
    bool panelAt(const QRect &frame)
    {
        const auto w = x.window(QStringLiteral("Velmora panel"));
        return w && w->viewable && w->geometry == frame;
    }
    qsizetype lines(const QString &text) const { return app.log().filter(text).size(); }
    qsizetype lines(const QRegularExpression &re) const { return app.log().filter(re).size(); }
    void xdotool(const QStringList &args) { x.run(QStringLiteral("xdotool"), args); }

    PrivateBus bus;
    XSession x{1512, 982};
    LocalHttpServer art;
    VelmoraApp app;
};
} // namespace

TEST_F(SelfHealEndToEnd, TheWatchdogRestartsAStoppedHoverTimerOnce)
{
    launch({{QStringLiteral("VELMORA_TEST_STALL"), QStringLiteral("1")}});
    ASSERT_FALSE(app.waitForLine(QStringLiteral("TEST: stopping the hover timer"), 10000).isEmpty());
    const QRegularExpression watchdog(QStringLiteral("^Notch WATCHDOG: hover check was quiet for (\\d+\\.\\d) s, restarting it$"));
    ASSERT_TRUE(spinUntil([&] { return lines(watchdog) > 0; }, 6000)) << app.logText().toStdString();
    const double quiet = watchdog.match(app.log().filter(watchdog).first()).captured(1).toDouble();
    EXPECT_GT(quiet, 1.5);
    EXPECT_LE(quiet, 3.0); // noticed within about a second of passing 1.5 s
    spinFor(2500);
    EXPECT_EQ(lines(watchdog), 1);

    // Hovering works again.
    x.movePointer(stripX, 0);
    EXPECT_TRUE(spinUntil([this] { return expanded(); }, 3000));
    EXPECT_TRUE(spinUntil([this] { return panelAt(openFrame); }, 3000));
}

TEST_F(SelfHealEndToEnd, AStuckPinnedPanelIsBroughtBackAndStaysOpen)
{
    launch({{QStringLiteral("VELMORA_TEST_STUCK"), QStringLiteral("1")}});
    const QString forced = app.waitForLine(QStringLiteral("TEST: forced stuck state (1): "), 10000);
    ASSERT_TRUE(forced.contains(QStringLiteral("expanded=1 pinned=1 dragging=0 panelVisible=0 panelOnScreen=0")))
        << forced.toStdString();
    const QString line = app.waitForLine(refront, 3000);
    ASSERT_FALSE(line.isEmpty()) << app.logText().toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("expanded=1 pinned=1")));
    EXPECT_TRUE(line.endsWith(QStringLiteral(" above=none"))) << line.toStdString(); // nothing covers it: it was hidden
    EXPECT_TRUE(spinUntil([this] { return panelAt(openFrame); }, 3000));
    spinFor(2500);
    EXPECT_EQ(lines(refront), 1); // seen on screen again: no more re-fronts, no reset
    EXPECT_EQ(lines(QStringLiteral("Notch RESET: ")), 0);
    EXPECT_TRUE(expanded());
    EXPECT_EQ(field(QStringLiteral("panelOnScreen")), 1);
}

TEST_F(SelfHealEndToEnd, AStuckDragIsClearedAndTheUnpinnedPanelCloses)
{
    launch({{QStringLiteral("VELMORA_TEST_STUCK"), QStringLiteral("drag")}});
    const QString forced = app.waitForLine(QStringLiteral("TEST: forced stuck state (drag): "), 10000);
    ASSERT_TRUE(forced.contains(QStringLiteral("expanded=1 pinned=0 dragging=1"))) << forced.toStdString();
    ASSERT_FALSE(app.waitForLine(stuckDrag, 3000).isEmpty()) << app.logText().toStdString();
    // No drag holds it now and the pointer is far away: it closes.
    EXPECT_TRUE(spinUntil([this] { return !expanded(); }, 3000)) << app.stateLine().toStdString();
    EXPECT_EQ(field(QStringLiteral("dragging")), 0);
    EXPECT_EQ(lines(stuckDrag), 1);
}

TEST_F(SelfHealEndToEnd, AWindowMappedOverTheOpenPanelIsNamedAndThePanelComesBack)
{
    launch({{QStringLiteral("VELMORA_SHOW"), QStringLiteral("1")}});
    ASSERT_TRUE(spinUntil([this] { return panelAt(openFrame); }, 3000));
    spinFor(600); // past the first half second of the open
    // Another program's unmanaged window: the top space leaves those above it (an ordinary window
    // it would simply stay above), so only the repair brings the panel back.
    UnmanagedWindow cover(x.display(), QRect(466, 0, 600, 200), "Popup");
    ASSERT_TRUE(cover.shown());
    const QString line = app.waitForLine(refront, 5000);
    ASSERT_FALSE(line.isEmpty()) << app.logText().toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("panelVisible=1 panelOnScreen=0"))) << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral(" above=Popup L0 600x200"))) << line.toStdString();
    // Brought above it, the panel can be seen again and stays open (pinned).
    EXPECT_TRUE(spinUntil([this] { return field(QStringLiteral("panelOnScreen")) == 1; }, 3000));
    EXPECT_TRUE(expanded());
    EXPECT_EQ(lines(QStringLiteral("Notch RESET: ")), 0);
}

TEST_F(SelfHealEndToEnd, AWindowMovedOverTheOpenPanelLaterIsSeenToo)
{
    // The panel's visibility is read again only when the X server reports a change to its
    // windows: a window already shown elsewhere and then moved over the panel must still count.
    launch({{QStringLiteral("VELMORA_SHOW"), QStringLiteral("1")}});
    ASSERT_TRUE(spinUntil([this] { return panelAt(openFrame); }, 3000));
    UnmanagedWindow aside(x.display(), QRect(0, 600, 600, 200), "Popup");
    ASSERT_TRUE(aside.shown());
    spinFor(1500); // shown, and the open panel checked many times since
    EXPECT_EQ(field(QStringLiteral("panelOnScreen")), 1);
    EXPECT_EQ(lines(refront), 0);
    aside.moveTo(466, 0);
    const QString line = app.waitForLine(refront, 5000);
    ASSERT_FALSE(line.isEmpty()) << app.logText().toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral(" above=Popup L0 600x200"))) << line.toStdString();
    EXPECT_TRUE(spinUntil([this] { return field(QStringLiteral("panelOnScreen")) == 1; }, 3000));
    EXPECT_EQ(lines(QStringLiteral("Notch RESET: ")), 0);
}

TEST_F(SelfHealEndToEnd, AWarpedPointerOpensThroughTheSensorAboveThePill)
{
    // No hover timer: only the sensor can open the panel.
    launch({{QStringLiteral("VELMORA_FAKE_ART"), fakeArt()}, {QStringLiteral("VELMORA_TEST_NOTIMER"), QStringLiteral("1")}});
    ASSERT_TRUE(spinUntil([this] { return panelAt(pillFrame); }, 5000)); // the pill lies over the strip
    spinFor(300);
    x.movePointer(stripX, 1); // a warp: no motion is reported, only the sensor's enter
    EXPECT_TRUE(spinUntil([this] { return expanded(); }, 2000)) << app.stateLine().toStdString();
    EXPECT_TRUE(spinUntil([this] { return panelAt(openFrame); }, 3000));
    spinFor(2500);
    EXPECT_EQ(lines(QStringLiteral("Notch WATCHDOG")), 0); // no timer on purpose: nothing to restart
}

TEST_F(SelfHealEndToEnd, ASeekDragOutOfThePanelKeepsItOpenUntilTheButtonIsReleased)
{
    launch({{QStringLiteral("VELMORA_FAKE_ART"), fakeArt()}});
    ASSERT_TRUE(spinUntil([this] { return panelAt(pillFrame); }, 5000));
    x.movePointer(stripX, 0);
    ASSERT_TRUE(spinUntil([this] { return panelAt(openFrame); }, 3000));
    spinFor(500);

    x.movePointer(700, 87); // on the seek bar
    spinFor(100);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    spinFor(100);
    xdotool({QStringLiteral("mousemove"), QStringLiteral("700"), QStringLiteral("400")}); // far below the panel
    spinFor(1000);
    EXPECT_TRUE(expanded()) << app.stateLine().toStdString();
    EXPECT_EQ(field(QStringLiteral("dragging")), 1);

    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    EXPECT_TRUE(spinUntil([this] { return !expanded(); }, 3000)) << app.stateLine().toStdString();
    EXPECT_EQ(lines(stuckDrag), 0); // a real release, not a repair
}

TEST_F(SelfHealEndToEnd, UnderAWaylandSessionItRunsThroughXWayland)
{
    launch({{QStringLiteral("QT_QPA_PLATFORM"), QString()},
            {QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland")},
            {QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-velmora-test")}});
    EXPECT_EQ(lines(QStringLiteral("Notch: display route: XWayland (the compositor offers no layer shell)")), 1);
    x.movePointer(stripX, 0);
    EXPECT_TRUE(spinUntil([this] { return panelAt(openFrame); }, 3000));
}

TEST_F(SelfHealEndToEnd, ScriptedSelfTestsWriteTheirFindings)
{
    launch({{QStringLiteral("VELMORA_FAKE_ART"), fakeArt()},
            {QStringLiteral("VELMORA_FAKE_TITLE"), QStringLiteral("Night Drive")},
            {QStringLiteral("VELMORA_FAKE_ARTIST"), QStringLiteral("The Lamps")},
            {QStringLiteral("VELMORA_SHOW"), QStringLiteral("1")},
            {QStringLiteral("VELMORA_DRYKEYS"), QStringLiteral("1")},
            {QStringLiteral("VELMORA_TEST_TABS"), QStringLiteral("1")},
            {QStringLiteral("VELMORA_TEST_SPEED"), QStringLiteral("1")},
            {QStringLiteral("VELMORA_TEST_CLICK"), QStringLiteral("1")},
            {QStringLiteral("VELMORA_TEST_KEYS"), QStringLiteral("1")},
            {QStringLiteral("VELMORA_TEST_SYSTEM"), QStringLiteral("1")}});
    // No browser tabs can be read here: the scan says so.
    EXPECT_EQ(app.log().filter(QStringLiteral("TABSCAN took 0.0 s, problem=none, 0 tab(s) with media")).size(), 1);
    EXPECT_EQ(lines(QStringLiteral("TABSCAN  - ")), 0);

    ASSERT_FALSE(app.waitForLine(QStringLiteral("hitTest subtitle -> "), 6000).isEmpty()) << app.logText().toStdString();
    EXPECT_EQ(lines(QStringLiteral("hitTest artwork -> ArtworkView")), 1) << app.logText().toStdString();
    EXPECT_EQ(lines(QStringLiteral("hitTest title -> MarqueeLabel")), 1);
    EXPECT_EQ(lines(QStringLiteral("hitTest subtitle -> TextLabel")), 1);

    const QRegularExpression speed(QStringLiteral("^SPEEDTEST refresh ([0-5]) took \\d+ ms -> \\S"));
    EXPECT_TRUE(spinUntil([&] { return lines(speed) == 6; }, 8000)) << app.logText().toStdString();

    // The fake track is Spotify's; with no system player the key tests still ask.
    const QString keys = app.waitForLine(QStringLiteral("KEYTEST Spotify selected: "), 8000);
    EXPECT_EQ(keys, QStringLiteral("KEYTEST Spotify selected: notch shows spotify, macOS Now Playing = unknown -> handled by Velmora: 1"));
    EXPECT_EQ(lines(QStringLiteral("KEYTEST test player selected: notch shows spotify")), 1);

    const QString end = app.waitForLine(QStringLiteral("SYSTEST end: "), 25000);
    ASSERT_FALSE(end.isEmpty()) << app.logText().toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^SYSTEST end: showing spotify 'Night Drive' by The Lamps app=com.spotify.client "
                                                  "playing=1 pos=\\d+/208 art=1; others=\\S* mode=(player|stack) strip=\\S* panelH=\\d+$"))
                    .match(end)
                    .hasMatch())
        << end.toStdString();
    EXPECT_EQ(lines(QStringLiteral("SYSTEST skip toggle: not the test player")), 2);
    for (const char *step : {"start", "pick test player", "toggle", "toggle again", "next", "seek", "switch", "stack"})
        EXPECT_EQ(lines(QStringLiteral("SYSTEST %1: ").arg(QLatin1String(step))), 1) << step;
}

TEST_F(SelfHealEndToEnd, AChangeOfTheScreensRePlacesThePanel)
{
    launch();
    const auto xrandr = [this](const QString &size) { x.run(QStringLiteral("xrandr"), {QStringLiteral("--fb"), size}); };
    xrandr(QStringLiteral("1400x900"));
    const QString line = app.waitForLine(QStringLiteral("Notch: NSWorkspaceScreensDidWakeNotification -> re-placing"), 3000);
    EXPECT_FALSE(line.isEmpty()) << app.logText().toStdString();
    xrandr(QStringLiteral("1512x982"));
    spinFor(500);
    x.movePointer(stripX, 0);
    EXPECT_TRUE(spinUntil([this] { return panelAt(openFrame); }, 3000)) << app.stateLine().toStdString();
}

TEST_F(SelfHealEndToEnd, WakeAndTheSessionBecomingActiveAgainRePlaceThePanel)
{
    // The private bus stands in for the system bus, with logind on it.
    FakeLogind logind(bus.address());
    ASSERT_TRUE(logind.registered());
    launch({{QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address()}});
    ASSERT_TRUE(spinUntil([&] { return logind.asked(); }, 3000)); // the app found its session
    spinFor(300);                                                  // and listens to it

    logind.sessionBecameActive();
    EXPECT_FALSE(app.waitForLine(QStringLiteral("Notch: NSWorkspaceSessionDidBecomeActiveNotification -> re-placing"), 3000)
                     .isEmpty())
        << app.logText().toStdString();
    logind.woke();
    EXPECT_FALSE(app.waitForLine(QStringLiteral("Notch: NSWorkspaceDidWakeNotification -> re-placing"), 3000).isEmpty());
    x.movePointer(stripX, 0);
    EXPECT_TRUE(spinUntil([this] { return panelAt(openFrame); }, 3000)); // hover still works
}
