// Velmora in a Wayland session: a headless sway 1.7 run as an ordinary user, Velmora started
// inside it, a real mpv on the session's bus, the pointer moved by our virtual-pointer client and
// the screen read back with grim. Sway offers the layer shell, so Velmora runs natively there: its
// panel and sensor are layer surfaces and it hears of the pointer only over them. The same
// scenario runs once more through XWayland, as VELMORA_XWAYLAND=1 asks. From the keyboard, the
// panel takes sway's keyboard through its layer surface.
#include <QColor>
#include <QDir>
#include <QSettings>
#include <QMap>
#include <QRegularExpression>
#include <cmath>
#include <ostream>
#include <gtest/gtest.h>

#include "SessionApp.h"
#include "NestedSway.h"
#include "SwaySession.h"
#include "VelmoraApp.h"
#include "support/MpvPlayer.h"
#include "support/SessionUser.h"
#include "support/StopProcess.h"
#include "platform/wayland/LayerShellProbe.h"
#include "support/Wait.h"

using namespace velmora::test;

namespace {
const QColor background(0x2a, 0x6f, 0x97);
// The 1920 x 1080 output has no notch: the strip behind it is (860, 0, 200, 4) from the top
// left, the pill (828, 0, 264, 24), the open panel (720, 0, 480, 136).
const QString strip = QStringLiteral("zone={{860, 1076}, {200, 4}}");
const QRect pillArea(828, 0, 264, 24);
const QPoint playButton(951, 112);
const int barLeft = 892, barWidth = 118, barY = 87; // the seek bar of the open panel
const QPoint onDesktop(960, 600);

// Pixels of `image` (taken at `origin`) that are not the background, outside `allowed` and the
// pointer's neighbourhood (the software cursor is in grim's picture).
int foreignPixels(const QImage &image, QPoint origin, const QRect &allowed, QPoint pointer)
{
    int count = 0;
    const QRect cursor(pointer - QPoint(8, 8), QSize(48, 48));
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            const QPoint p = origin + QPoint(x, y);
            if (!allowed.contains(p) && !cursor.contains(p) && !near(image.pixel(x, y), background, 8))
                ++count;
        }
    }
    return count;
}
} // namespace

struct Route {
    const char *name;
    QMap<QString, QString> switches;
    QString routeLine;
};

void PrintTo(const Route &route, std::ostream *os) { *os << route.name; }

class SwayRoutes : public ::testing::TestWithParam<Route> {};

TEST_P(SwayRoutes, ThePillSitsAtTheTopCentreAPushOpensPlaySeekAndLeavingWork)
{
    SessionUser user;
    ASSERT_TRUE(user.failure().isEmpty()) << user.failure().toStdString();
    SwaySession sway(user, background.name());
    ASSERT_TRUE(sway.failure().isEmpty()) << sway.failure().toStdString();
    ASSERT_TRUE(sway.pointer().move(onDesktop.x(), onDesktop.y()));

    Mpv mpv(user);
    ASSERT_TRUE(mpv.waitPlaying()) << "mpv did not start playing";

    SessionApp app(user);
    ASSERT_TRUE(app.launch([&](const QString &script) { return sway.exec(script); }, strip, GetParam().switches))
        << app.logText().toStdString();
    EXPECT_EQ(app.log().filter(QStringLiteral("Notch: display route: ")).join(QLatin1Char('\n')).toStdString(),
              GetParam().routeLine.toStdString());
    ASSERT_TRUE(spinUntil([&] { return app.field(QStringLiteral("pill")) == 1; }, 20000)) << app.logText().toStdString();
    spinFor(600); // the pill's fade

    // Sway manages none of Velmora's windows: nothing tiled, nothing in its tree.
    const QString tree = sway.swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")});
    ASSERT_FALSE(tree.isEmpty());
    EXPECT_FALSE(tree.contains(QStringLiteral("Velmora"), Qt::CaseInsensitive)) << tree.toStdString();
    EXPECT_FALSE(tree.contains(QStringLiteral("\"pid\": %1").arg(app.pid()))) << tree.toStdString();

    // The pill at the top centre, dark over the blue desktop; nothing else of Velmora anywhere.
    const QImage screen = sway.capture(QRect(0, 0, SwaySession::width, SwaySession::height));
    ASSERT_FALSE(screen.isNull()) << "grim read nothing";
    EXPECT_EQ(foreignPixels(screen, {0, 0}, pillArea, onDesktop), 0);
    EXPECT_FALSE(near(screen.pixel(960, 12), background, 40)) << "no pill at the top centre";
    EXPECT_FALSE(near(screen.pixel(840, 12), background, 40)) << "no pill at the top centre";
    // The bars dance: each of their frames goes straight to the surface (or the X window), past
    // Qt's repaint.
    const QRect bars(pillArea.right() - 28, 2, 20, 20);
    const QImage still = sway.capture(bars);
    EXPECT_TRUE(spinUntil([&] { return sway.capture(bars) != still; }, 3000)) << "the bars do not move";

    // A push against the top edge opens the panel; a click on play pauses mpv.
    ASSERT_TRUE(sway.pointer().move(960, 0));
    ASSERT_TRUE(spinUntil([&] { return app.field(QStringLiteral("expanded")) == 1; }, 3000)) << app.stateLine().toStdString();
    spinFor(700); // the open animation
    ASSERT_TRUE(sway.pointer().click(playButton.x(), playButton.y()));
    EXPECT_TRUE(spinUntil([&] { return mpv.status() == QLatin1String("Paused"); }, 3000)) << app.logText().toStdString();
    EXPECT_EQ(app.field(QStringLiteral("expanded")), 1);

    // A drag along the seek bar, from its start to three quarters, seeks mpv near 90 s of 120 s.
    ASSERT_TRUE(sway.pointer().move(barLeft + 4, barY));
    ASSERT_TRUE(sway.pointer().press());
    for (int x = barLeft + 10; x <= barLeft + barWidth * 3 / 4; x += 10)
        ASSERT_TRUE(sway.pointer().move(x, barY));
    ASSERT_TRUE(sway.pointer().move(barLeft + barWidth * 3 / 4, barY));
    EXPECT_EQ(app.field(QStringLiteral("dragging")), 1) << app.stateLine().toStdString();
    ASSERT_TRUE(sway.pointer().release());
    EXPECT_TRUE(spinUntil([&] { return std::abs(mpv.position() - 90) < 8; }, 3000)) << "mpv is at " << mpv.position() << " s";
    EXPECT_EQ(app.field(QStringLiteral("expanded")), 1);

    // A drag back to a quarter, held still there for three of the hover timer's once-a-second
    // checks: the held button keeps the drag, and its release seeks mpv near 30 s.
    ASSERT_TRUE(sway.pointer().move(barLeft + barWidth * 3 / 4, barY));
    ASSERT_TRUE(sway.pointer().press());
    for (int x = barLeft + barWidth * 3 / 4 - 10; x >= barLeft + barWidth / 4; x -= 10)
        ASSERT_TRUE(sway.pointer().move(x, barY));
    ASSERT_TRUE(sway.pointer().move(barLeft + barWidth / 4, barY));
    spinFor(3200);
    EXPECT_EQ(app.field(QStringLiteral("dragging")), 1) << app.logText().toStdString();
    ASSERT_TRUE(sway.pointer().release());
    EXPECT_TRUE(spinUntil([&] { return std::abs(mpv.position() - 30) < 8; }, 3000)) << "mpv is at " << mpv.position() << " s";

    // Down onto the desktop: the panel closes (its leave tells; nothing else can).
    ASSERT_TRUE(sway.pointer().move(onDesktop.x(), onDesktop.y()));
    EXPECT_TRUE(spinUntil([&] { return app.field(QStringLiteral("expanded")) == 0; }, 3000)) << app.stateLine().toStdString();
    spinFor(800); // the close animation
    EXPECT_EQ(foreignPixels(sway.capture(QRect(0, 0, SwaySession::width, 300)), {0, 0}, pillArea, onDesktop), 0);
}

INSTANTIATE_TEST_SUITE_P(SwayEndToEnd, SwayRoutes,
                         ::testing::Values(Route{"Native", {}, QStringLiteral("Notch: display route: native Wayland (layer shell)")},
                                           Route{"XWayland", {{QStringLiteral("VELMORA_XWAYLAND"), QStringLiteral("1")}},
                                                 QStringLiteral("Notch: display route: XWayland (VELMORA_XWAYLAND=1)")},
                                           // What many sway sessions export for every program.
                                           Route{"SessionExportsWayland", {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland")}},
                                                 QStringLiteral("Notch: display route: native Wayland (layer shell; "
                                                                "QT_QPA_PLATFORM=wayland asks for Wayland)")}),
                         [](const ::testing::TestParamInfo<Route> &info) { return std::string(info.param.name); });

// From the keyboard, natively: `velmora --panel toggle` opens the panel, whose layer surface then
// takes the keyboard; it stays open with the pointer away, and the keys typed through sway's
// virtual keyboard (wtype) reach it: Space pauses mpv, Tab moves the focus ring onto next, Escape
// closes it.
TEST(SwayEndToEnd, ThePanelFromTheKeyboard)
{
    SessionUser user;
    ASSERT_TRUE(user.failure().isEmpty()) << user.failure().toStdString();
    SwaySession sway(user, background.name());
    ASSERT_TRUE(sway.failure().isEmpty()) << sway.failure().toStdString();
    ASSERT_TRUE(sway.pointer().move(onDesktop.x(), onDesktop.y()));
    // The seat's keyboard for the whole test, as a real one stays: a wtype that only waits. Each
    // typing wtype below is a keyboard of its own, which the seat switches to while it types.
    const std::shared_ptr<QProcess> seatKeyboard = user.startShell(QStringLiteral("exec wtype -s 600000"), sway.environment());
    ASSERT_TRUE(seatKeyboard) << "wtype did not start (is it installed?)";
    ASSERT_TRUE(spinUntil([&] { return sway.swaymsg({QStringLiteral("-t"), QStringLiteral("get_seats")}).contains(QStringLiteral("\"capabilities\": 3")); }, 5000))
        << "the seat has no keyboard";
    Mpv mpv(user);
    ASSERT_TRUE(mpv.waitPlaying()) << "mpv did not start playing";
    SessionApp app(user);
    ASSERT_TRUE(app.launch([&](const QString &script) { return sway.exec(script); }, strip)) << app.logText().toStdString();
    ASSERT_TRUE(spinUntil([&] { return app.field(QStringLiteral("pill")) == 1; }, 20000)) << app.logText().toStdString();

    const QString velmora = VelmoraApp::buildDir() + QStringLiteral("/bin/velmora");
    const auto expanded = [&] { return app.field(QStringLiteral("expanded")) == 1; };
    const auto keyboard = [&] { return app.field(QStringLiteral("keyboard")) == 1; };
    ASSERT_TRUE(sway.exec(velmora + QStringLiteral(" --panel toggle")));
    ASSERT_TRUE(spinUntil([&] { return expanded() && keyboard(); }, 5000)) << app.logText().toStdString();
    spinFor(1500);
    EXPECT_TRUE(expanded()) << "the panel closed with the pointer away";

    ASSERT_TRUE(sway.exec(QStringLiteral("wtype -k space")));
    EXPECT_TRUE(spinUntil([&] { return mpv.status() == QLatin1String("Paused"); }, 5000)) << app.logText().toStdString();

    const QRect nextButton(987, 97, 32, 30); // beside play/pause
    const auto ringOnNext = [&] {
        const QImage shot = sway.capture(nextButton);
        return !shot.isNull() && near(shot.pixel(1, nextButton.height() / 2), QColor(230, 230, 230), 40);
    };
    EXPECT_FALSE(ringOnNext());
    ASSERT_TRUE(sway.exec(QStringLiteral("wtype -k Tab")));
    EXPECT_TRUE(spinUntil(ringOnNext, 5000)) << "no focus ring on next after Tab";

    ASSERT_TRUE(sway.exec(QStringLiteral("wtype -k Escape")));
    EXPECT_TRUE(spinUntil([&] { return !expanded() && !keyboard(); }, 5000)) << app.logText().toStdString();
    stopProcess(*seatKeyboard);
}

// The probe the display route rests on: sway offers the layer shell.
TEST(SwayEndToEnd, TheProbeFindsSwaysLayerShell)
{
    SessionUser user;
    ASSERT_TRUE(user.failure().isEmpty()) << user.failure().toStdString();
    SwaySession sway(user, background.name());
    ASSERT_TRUE(sway.failure().isEmpty()) << sway.failure().toStdString();
    const QString socket = sway.waylandSocket();
    EXPECT_EQ(velmora::LayerShellProbe::offersLayerShell(socket.toUtf8(), 5000), std::optional<bool>(true)) << socket.toStdString();
}

// The panel on the output the settings name: on the first while the named one is missing, moved
// to the named one when it appears, and back when the setting goes (an edit while running).
TEST(SwayEndToEnd, ThePanelMovesToTheNamedOutputWhenItAppearsAndBackWhenTheSettingGoes)
{
    SessionUser user;
    ASSERT_TRUE(user.failure().isEmpty()) << user.failure().toStdString();
    SwaySession sway(user, background.name());
    ASSERT_TRUE(sway.failure().isEmpty()) << sway.failure().toStdString();
    ASSERT_TRUE(sway.pointer().move(onDesktop.x(), onDesktop.y()));
    const QString folder = user.home() + QStringLiteral("/.config/Velmora");
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/Velmora.ini");
    QSettings(file, QSettings::IniFormat).setValue(QStringLiteral("screen"), QStringLiteral("HEADLESS-2"));
    user.own(folder);
    user.own(file);

    SessionApp app(user);
    ASSERT_TRUE(app.launch([&](const QString &script) { return sway.exec(script); }, strip,
                           {{QStringLiteral("VELMORA_FAKE_ART"), QStringLiteral("file:///nonexistent/cover.png")}}))
        << app.logText().toStdString();
    ASSERT_TRUE(spinUntil([&] { return app.field(QStringLiteral("pill")) == 1; }, 20000)) << app.logText().toStdString();

    // HEADLESS-2 appears to the right of the first: the panel goes there.
    sway.swaymsg({QStringLiteral("create_output")});
    const QString secondStrip = QStringLiteral("zone={{2780, 1076}, {200, 4}}");
    ASSERT_TRUE(spinUntil([&] { return app.stateLine().contains(secondStrip); }, 5000)) << app.stateLine().toStdString();
    spinFor(800); // placed and drawn
    const QImage both = sway.capture(QRect(0, 0, 2 * SwaySession::width, 300));
    ASSERT_FALSE(both.isNull()) << "grim read nothing";
    const QRgb secondDesktop = both.pixel(SwaySession::width + 960, 250);
    EXPECT_FALSE(near(both.pixel(SwaySession::width + 960, 12), secondDesktop, 40)) << "no pill on the second output";
    EXPECT_EQ(foreignPixels(both.copy(0, 0, SwaySession::width, 300), {0, 0}, QRect(), onDesktop), 0)
        << "something of Velmora is left on the first output";

    // The setting removed while running: back to the first output.
    user.run(QStringLiteral("sed"), {QStringLiteral("-i"), QStringLiteral("/^screen=/d"), file}); // as its owner edits it
    ASSERT_TRUE(spinUntil([&] { return app.stateLine().contains(strip); }, 5000)) << app.logText().toStdString();
    spinFor(800);
    const QImage back = sway.capture(QRect(0, 0, 2 * SwaySession::width, 300));
    EXPECT_FALSE(near(back.pixel(960, 12), background, 40)) << "no pill on the first output";
    EXPECT_TRUE(near(back.pixel(SwaySession::width + 960, 12), secondDesktop, 8)) << "the pill stayed on the second output";
}

// Tool tips on the native route: resting on the open panel's gear shows its tip in a surface of
// its own below the pointer (it takes no pointer itself); moving onto the artwork takes it away.
// A click on the gear opens the settings as an ordinary window, which sway manages.
TEST(SwayEndToEnd, ATipShowsWhereThePointerRestsOnTheOpenPanelAndTheGearOpensAnOrdinaryWindow)
{
    SessionUser user;
    ASSERT_TRUE(user.failure().isEmpty()) << user.failure().toStdString();
    SwaySession sway(user, background.name());
    ASSERT_TRUE(sway.failure().isEmpty()) << sway.failure().toStdString();
    ASSERT_TRUE(sway.pointer().move(onDesktop.x(), onDesktop.y()));
    SessionApp app(user);
    ASSERT_TRUE(app.launch([&](const QString &script) { return sway.exec(script); }, strip,
                           {{QStringLiteral("VELMORA_FAKE_ART"), QStringLiteral("file:///nonexistent/cover.png")},
                            {QStringLiteral("VELMORA_SHOW"), QStringLiteral("1")}}))
        << app.logText().toStdString();
    spinFor(1500); // open and drawn

    const QRect belowGear(1040, 28, 280, 40);
    const QPoint gear(1175, 12), artwork(790, 80);
    // Pixels that differ clearly between two pictures of the same area.
    const auto changed = [](const QImage &a, const QImage &b) {
        int count = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                count += !near(a.pixel(x, y), b.pixel(x, y), 60);
        return count;
    };
    ASSERT_TRUE(sway.pointer().move(gear.x() - 5, gear.y()));
    ASSERT_TRUE(sway.pointer().move(gear.x(), gear.y()));
    const QImage before = sway.capture(belowGear);
    ASSERT_FALSE(before.isNull()) << "grim read nothing";
    EXPECT_TRUE(spinUntil([&] { return changed(before, sway.capture(belowGear)) > 500; }, 4000)) << "no tip under the gear";

    ASSERT_TRUE(sway.pointer().move(artwork.x(), artwork.y()));
    EXPECT_TRUE(spinUntil([&] { return changed(before, sway.capture(belowGear)) < 100; }, 4000)) << "the tip stayed";
    EXPECT_EQ(app.field(QStringLiteral("expanded")), 1);

    ASSERT_TRUE(sway.pointer().click(gear.x(), gear.y()));
    EXPECT_TRUE(spinUntil([&] { return sway.swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")}).contains(QStringLiteral("\"name\": \"Velmora Settings\"")); }, 5000))
        << sway.swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")}).toStdString();
}

// Outputs that change under the panel, in a sway nested inside the headless one (there an output
// can be taken away): a second output makes the first narrower, the panel follows; the first
// taken away, the panel is made again on the second and shows there.
TEST(SwayEndToEnd, ThePanelFollowsItsOutputThroughAResizeAndOntoTheNextWhenItGoes)
{
    SessionUser user;
    ASSERT_TRUE(user.failure().isEmpty()) << user.failure().toStdString();
    SwaySession sway(user, background.name());
    ASSERT_TRUE(sway.failure().isEmpty()) << sway.failure().toStdString();
    NestedSway nested(user, sway);
    ASSERT_TRUE(nested.failure().isEmpty()) << nested.failure().toStdString();

    SessionApp app(user);
    const auto inNested = [&](const QString &script) {
        return nested.swaymsg({QStringLiteral("exec"), script}).contains(QStringLiteral("\"success\": true"));
    };
    ASSERT_TRUE(app.launch(inNested, QStringLiteral("zone="), {{QStringLiteral("VELMORA_FAKE_ART"), QStringLiteral("file:///nonexistent/cover.png")}}))
        << app.logText().toStdString();
    EXPECT_FALSE(app.log().filter(QStringLiteral("Notch: display route: native Wayland")).isEmpty()) << app.logText().toStdString();
    const auto zone = [&] {
        static const QRegularExpression field(QStringLiteral("zone=\\{\\{[^}]*\\}, \\{[^}]*\\}\\}"));
        return field.match(app.stateLine()).captured();
    };
    const auto shown = [&] {
        const QString state = app.stateLine();
        return state.contains(QStringLiteral("panelVisible=1 panelOnScreen=1")) && state.contains(QStringLiteral("pill=1"));
    };
    ASSERT_TRUE(spinUntil(shown, 10000)) << app.stateLine().toStdString();
    const QString whole = zone();

    nested.swaymsg({QStringLiteral("create_output")}); // the outer sway tiles both: WL-1 gets narrower
    ASSERT_TRUE(spinUntil([&] { return nested.swaymsg({QStringLiteral("-t"), QStringLiteral("get_outputs")}).contains(QStringLiteral("WL-2")); }, 5000));
    EXPECT_TRUE(spinUntil([&] { return zone() != whole && shown(); }, 5000)) << app.stateLine().toStdString();
    const QString narrower = zone();

    ASSERT_TRUE(nested.unplug(QStringLiteral("WL-1")));
    ASSERT_TRUE(spinUntil([&] { return !nested.swaymsg({QStringLiteral("-t"), QStringLiteral("get_outputs")}).contains(QStringLiteral("WL-1")); }, 5000));
    EXPECT_TRUE(spinUntil([&] { return zone() != narrower && shown(); }, 5000)) << app.stateLine().toStdString();
    spinFor(500);
    EXPECT_TRUE(shown()) << app.stateLine().toStdString() << "\n" << app.logText().toStdString();
}

// Full screen on the native route: with the default setting the surfaces sit on the top layer, so
// a foot terminal that sway makes full screen covers the pill; once it is no longer full screen
// the pill shows again; with "show" (an edit of the file while running) they move to the overlay
// layer, above it.
TEST(SwayEndToEnd, AFullScreenWindowCoversThePillUnlessTheSettingSaysShow)
{
    SessionUser user;
    ASSERT_TRUE(user.failure().isEmpty()) << user.failure().toStdString();
    SwaySession sway(user, background.name());
    ASSERT_TRUE(sway.failure().isEmpty()) << sway.failure().toStdString();
    ASSERT_TRUE(sway.pointer().move(onDesktop.x(), onDesktop.y()));
    const QString folder = user.home() + QStringLiteral("/.config/Velmora");
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/Velmora.ini");
    QSettings(file, QSettings::IniFormat).setValue(QStringLiteral("showPill"), true);
    user.own(folder);
    user.own(file);
    SessionApp app(user);
    ASSERT_TRUE(app.launch([&](const QString &script) { return sway.exec(script); }, strip,
                           {{QStringLiteral("VELMORA_FAKE_ART"), QStringLiteral("file:///nonexistent/cover.png")}}))
        << app.logText().toStdString();
    ASSERT_TRUE(spinUntil([&] { return app.field(QStringLiteral("pill")) == 1; }, 20000)) << app.logText().toStdString();

    // The pill's middle against the window right below it.
    const auto pillShows = [&] {
        const QImage top = sway.capture(QRect(900, 0, 120, 60));
        return !top.isNull() && !near(top.pixel(60, 12), QColor::fromRgb(top.pixel(60, 50)), 24);
    };
    ASSERT_TRUE(spinUntil(pillShows, 5000)) << "no pill at the top centre";

    // A terminal of the compositor's own kind, light so the black pill stands out on it (foot wants a
    // UTF-8 locale).
    ASSERT_TRUE(sway.exec(QStringLiteral("env LC_ALL=C.UTF-8 foot --override=colors.background=d0d0d0 --title video sleep 600")));
    ASSERT_TRUE(spinUntil([&] { return sway.swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")}).contains(QStringLiteral("\"video\"")); }, 10000));
    const auto fullScreen = [&](bool on) {
        sway.swaymsg({QStringLiteral("[title=\"video\"] fullscreen %1").arg(on ? QStringLiteral("enable") : QStringLiteral("disable"))});
    };
    fullScreen(true);
    EXPECT_TRUE(spinUntil([&] { return !pillShows(); }, 5000)) << "the pill is drawn over the full-screen window";
    fullScreen(false);
    EXPECT_TRUE(spinUntil(pillShows, 5000)) << "the pill did not come back after full screen";

    user.run(QStringLiteral("sed"), {QStringLiteral("-i"), QStringLiteral("s/^showPill=.*/showPill=true\\nfullScreenBehaviour=show/"), file});
    spinFor(1000); // the app reads the edited file
    fullScreen(true);
    spinFor(1000);
    EXPECT_TRUE(pillShows()) << "with \"show\" the pill is under the full-screen window\n" << app.logText().toStdString();
}
