// Velmora on a desktop rather than a bare X server: media keys from a settings daemon that holds
// them (a fake GNOME daemon on the private bus, a real mpv), the X11 grab when no daemon runs,
// and the panel under a real window manager (openbox): above ordinary windows, unmanaged (so out
// of the task bar and pager, on every desktop, undecorated), never focused by a hover; and on a
// bare X server, where the app alone keeps it on top: another program's window mapped or
// circulated over it goes below it again, and one that raises itself on every restack is left
// above after a few raises. The screen is 1512 x 982 without a notch, so the notch strip is at the
// top centre.
#include <QRegularExpression>
#include <optional>
#include <gtest/gtest.h>

#include "SessionTest.h"
#include "XClient.h"
#include "support/FakeSettingsDaemon.h"
#include "support/MpvPlayer.h"
#include "support/PrivateBus.h"
#include "support/Wait.h"

using namespace velmora::test;

namespace {
class DesktopEndToEnd : public SessionTest {
protected:
    static QString mpvStatus() { return playerctl({QStringLiteral("status")}); }

    // The open panel, pinned at launch, once its open animation has ended.
    std::optional<XSession::Window> openPinned()
    {
        std::optional<XSession::Window> panel;
        if (!app.launch(x.display(), {{QStringLiteral("VELMORA_SHOW"), QStringLiteral("1")}}) ||
            !spinUntil([&] { return (panel = x.window(QStringLiteral("Velmora panel"))) && panel->geometry.height() == 136; }, 5000))
            return std::nullopt;
        spinFor(600);
        return panel;
    }
    // The root's children, topmost first.
    QString stack() const { return x.run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")}); }
    // Whether window `upper` lies above window `lower` (both "0x..." and both on the root).
    bool above(const QString &upper, const QString &lower) const
    {
        const QString s = stack();
        const auto at = [&](const QString &id) { return s.indexOf(QLatin1Char(' ') + id + QLatin1Char(' ')); };
        return at(upper) >= 0 && at(lower) >= 0 && at(upper) < at(lower);
    }
};
} // namespace

TEST_F(DesktopEndToEnd, KeysComeFromTheSettingsDaemonWhenItHoldsThem)
{
    FakeSettingsDaemon daemon(bus.address());
    ASSERT_TRUE(daemon.registered());
    Mpv mpv;
    ASSERT_TRUE(mpv.waitPlaying()) << "mpv with its MPRIS plugin did not start playing";
    ASSERT_TRUE(app.launch(x.display())) << app.logText().toStdString();
    EXPECT_FALSE(app.waitForLine(QStringLiteral("Media keys: through the settings daemon (org.gnome.SettingsDaemon.MediaKeys)"), 5000)
                     .isEmpty())
        << app.logText().toStdString();
    ASSERT_TRUE(spinUntil([&] { return daemon.calls.contains(QStringLiteral("GrabMediaPlayerKeys(Velmora, 0)")); }, 5000))
        << daemon.calls.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(trackShown()) << app.logText().toStdString();

    // A press meant for another application changes nothing.
    daemon.press(QStringLiteral("Rhythmbox"), QStringLiteral("Play"));
    spinFor(1000);
    EXPECT_EQ(mpvStatus(), QStringLiteral("Playing"));
    EXPECT_TRUE(app.log().filter(QStringLiteral("Media key playPause pressed")).isEmpty()) << app.logText().toStdString();

    // Velmora's own: mpv is the MPRIS player shown, so the key goes straight to its service.
    daemon.press(QStringLiteral("Velmora"), QStringLiteral("Play"));
    EXPECT_FALSE(app.waitForLine(QStringLiteral("Media key playPause pressed -> Velmora handled it"), 5000).isEmpty())
        << app.logText().toStdString();
    EXPECT_TRUE(spinUntil([] { return mpvStatus() == QLatin1String("Paused"); }, 3000)) << app.logText().toStdString();
    daemon.press(QStringLiteral("Velmora"), QStringLiteral("Play"));
    EXPECT_TRUE(spinUntil([] { return mpvStatus() == QLatin1String("Playing"); }, 3000)) << app.logText().toStdString();
    // mpv may answer before the app's line arrives: wait for it, then count.
    spinUntil([&] { return app.log().filter(QStringLiteral("Media key playPause pressed")).size() >= 2; }, 3000);
    spinFor(500);
    EXPECT_EQ(app.log().filter(QStringLiteral("Media key playPause pressed")).size(), 2) << "one decision per signal";
}

TEST_F(DesktopEndToEnd, KeysAreGrabbedOnX11WithoutASettingsDaemon)
{
    ASSERT_TRUE(app.launch(x.display())) << app.logText().toStdString();
    EXPECT_FALSE(app.waitForLine(QStringLiteral("Media keys: through an X11 key grab"), 5000).isEmpty()) << app.logText().toStdString();
    EXPECT_FALSE(app.waitForLine(QStringLiteral("Media keys: listening"), 5000).isEmpty()) << app.logText().toStdString();
}

TEST_F(DesktopEndToEnd, PanelStaysAboveOrdinaryWindowsUnderOpenbox)
{
    std::unique_ptr<XClient> openbox;
    ASSERT_TRUE(startOpenbox(x, openbox)) << "openbox did not start";
    x.setBackground(QStringLiteral("#000000"));
    ASSERT_TRUE(app.launch(x.display())) << app.logText().toStdString();

    // An ordinary window across the top of the screen, focused and raised.
    XClient cover(x.display(), QStringLiteral("xmessage"),
                  {QStringLiteral("-name"), QStringLiteral("cover"), QStringLiteral("-title"), QStringLiteral("cover"),
                   QStringLiteral("-bg"), QStringLiteral("#ff0000"), QStringLiteral("-geometry"), QStringLiteral("1000x300+256+0"),
                   QStringLiteral(" ")});
    std::optional<XSession::Window> coverWindow;
    ASSERT_TRUE(spinUntil([&] { return (coverWindow = x.window(QStringLiteral("cover"))) && coverWindow->viewable; }, 10000));
    x.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^cover$"),
                                      QStringLiteral("windowactivate"), QStringLiteral("--sync")});
    const auto activeWindow = [&] {
        return x.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}).section(QLatin1Char('#'), 1).trimmed();
    };
    const QString coverActive = activeWindow();
    ASSERT_FALSE(coverActive.isEmpty());

    // Opened by hover: it shows without taking the focus.
    x.movePointer(756, 1);
    ASSERT_TRUE(spinUntil([&] { return app.field(QStringLiteral("expanded")) == 1; }, 5000)) << app.logText().toStdString();
    spinFor(600); // the open animation
    const auto panel = x.window(QStringLiteral("Velmora panel"));
    ASSERT_TRUE(panel && panel->viewable);
    EXPECT_EQ(panel->geometry.top(), 0) << "the window manager keeps the panel at the top edge";
    EXPECT_EQ(activeWindow(), coverActive) << "the panel took the focus";

    // Raised again over the top of the screen, the ordinary window still lies below the panel.
    x.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^cover$"), QStringLiteral("windowraise")});
    spinFor(300);
    const QImage shot = x.capture(QRect(0, 0, 1512, 400));
    ASSERT_FALSE(shot.isNull());
    const auto isCover = [&](int px, int py) { return near(shot.pixel(px, py), QColor(255, 0, 0), 8); };
    EXPECT_TRUE(isCover(300, 150)) << "the ordinary window is on screen beside the panel";
    const QRect inside = panel->geometry.adjusted(20, 10, -20, -20);
    int covered = 0;
    for (int py = inside.top(); py <= inside.bottom(); py += 4)
        for (int px = inside.left(); px <= inside.right(); px += 4)
            covered += isCover(px, py);
    EXPECT_EQ(covered, 0) << "the ordinary window covers part of the open panel";

    // The window manager left it alone: no frame around it (a child of the root itself) and not
    // among the windows it manages, which are all that task bars and pagers list.
    const QString parent = x.run(QStringLiteral("xwininfo"), {QStringLiteral("-children"), QStringLiteral("-id"), panel->id});
    EXPECT_TRUE(parent.contains(QStringLiteral("(the root window)"))) << parent.toStdString();
    const QString managed = x.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
    const auto lists = [&](const QString &id) { return managed.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(id))); };
    ASSERT_TRUE(lists(coverActive)) << managed.toStdString();
    EXPECT_FALSE(lists(panel->id)) << managed.toStdString();
}

TEST_F(DesktopEndToEnd, WithoutAWindowManagerAnOrdinaryWindowMappedOverThePanelGoesBelowIt)
{
    // Nothing else keeps the panel on top of a bare X server: the app raises it again as soon as
    // the window comes, so the open panel never needs the repair.
    ASSERT_TRUE(app.launch(x.display(), {{QStringLiteral("VELMORA_SHOW"), QStringLiteral("1")}})) << app.logText().toStdString();
    std::optional<XSession::Window> panel;
    ASSERT_TRUE(spinUntil([&] { return (panel = x.window(QStringLiteral("Velmora panel"))) && panel->geometry.height() == 136; }, 5000));
    spinFor(600); // past the open
    XClient cover(x.display(), QStringLiteral("xmessage"),
                  {QStringLiteral("-name"), QStringLiteral("cover"), QStringLiteral("-geometry"), QStringLiteral("600x200+466+0"),
                   QStringLiteral(" ")});
    const auto stack = [&] { // the root's children, topmost first
        return x.run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
    };
    ASSERT_TRUE(spinUntil([&] { return stack().contains(QStringLiteral("\"cover\"")); }, 5000));
    EXPECT_TRUE(spinUntil([&] {
        const QString s = stack();
        return s.indexOf(panel->id + QLatin1Char(' ')) < s.indexOf(QStringLiteral("\"cover\""));
    }, 3000)) << stack().toStdString();
    spinFor(1000);
    EXPECT_EQ(app.log().filter(QStringLiteral("Notch: open panel was not on this screen")).size(), 0) << app.logText().toStdString();
    EXPECT_EQ(app.field(QStringLiteral("panelOnScreen")), 1);
}

TEST_F(DesktopEndToEnd, WithoutAWindowManagerAWindowCirculatedUpOverThePanelGoesBelowItAgain)
{
    const auto panel = openPinned();
    ASSERT_TRUE(panel) << app.logText().toStdString();
    OrdinaryWindow cover(x.display(), QRect(516, 60, 150, 60), "Cover"); // over the panel's lower left
    ASSERT_TRUE(cover.shown());
    ASSERT_TRUE(spinUntil([&] { return above(panel->id, cover.id()); }, 3000)) << stack().toStdString();

    cover.circulateRootUp(); // the lowest covered window, the cover, comes to the top
    EXPECT_TRUE(spinUntil([&] { return above(panel->id, cover.id()); }, 2000)) << stack().toStdString();
}

TEST_F(DesktopEndToEnd, AWindowThatRaisesItselfOnEveryRestackIsLeftAboveAfterAFewRaises)
{
    // Two programs that both raise themselves whenever the other comes above would trade places
    // as fast as the X server answers: the app gives up after a few raises a second.
    const auto panel = openPinned();
    ASSERT_TRUE(panel) << app.logText().toStdString();
    OrdinaryWindow insistent(x.display(), QRect(516, 60, 150, 60), "Insistent"); // over the panel's lower left
    ASSERT_TRUE(insistent.shown());
    insistent.raiseOnEveryRestack();
    spinFor(3000);

    const int raises = insistent.configuredCount(panel->id);
    EXPECT_GE(raises, 1) << "the app never raised the panel again";
    // Three a second against one window, started again at most once by the watchdog's
    // five-second placing of the sensor: far from the hundreds of an unlimited fight.
    EXPECT_LE(raises, 9);
    EXPECT_TRUE(spinUntil([&] { return above(insistent.id(), panel->id); }, 2000)) << stack().toStdString();
    const QRegularExpression named(QStringLiteral("^Top space: window %1 of another program keeps coming back above ours; leaving it above$")
                                       .arg(QRegularExpression::escape(insistent.id())));
    EXPECT_EQ(app.log().filter(named).size(), 1) << app.logText().toStdString();
    EXPECT_EQ(app.field(QStringLiteral("panelOnScreen")), 1) << "the panel stays partly in view, with no repair";
}
