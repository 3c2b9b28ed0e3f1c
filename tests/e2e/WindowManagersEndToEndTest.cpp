// Velmora under each X11 window manager Debian ships, one row each, on its own Xvfb with a real
// mpv: the closed pill and the sensor keep their own size and place (no frame, not tiled or
// docked, not managed at all, so in no task bar or pager), an activated ordinary window across the
// top of the screen stays below them, a push into the notch with real pointer motion opens the
// panel above it, its play button pauses mpv, the app stays quiet while the pointer rests in the
// open panel, and the panel closes when the pointer leaves. The screen is 1512 x 982 without a
// notch: the pill is 264 x 24 at (624, 0), the open panel 480 x 136 at (516, 0), the sensor the
// strip behind the notch (x 656..855, the top 4 rows) one row taller upwards. From the keyboard:
// `velmora --panel toggle` opens the panel, which takes the keyboard focus from the window that
// had it and stays open with the pointer away; Space pauses mpv, Tab moves the focus ring to
// next, Escape closes it and the focus goes back; a click on another window closes it too.
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>

#include "SessionTest.h"
#include "XClient.h"
#include "support/MpvPlayer.h"

using namespace velmora::test;

namespace {
const QRect pillFrame(624, 0, 264, 24);
const QRect sensorFrame(656, -1, 200, 5); // one row taller, above the top edge
const QRect openFrame(516, 0, 480, 136);
const QPoint playButton(747, 112);
const QRect nextButton(783, 97, 32, 30); // beside play/pause

struct WindowManager {
    const char *name;
    const char *program;
    QStringList args; // "%config" stands for a one-line i3 config file
};

void PrintTo(const WindowManager &wm, std::ostream *os) { *os << wm.name; }

// The app's CPU time so far (user + system), in clock ticks, from /proc/<pid>/stat.
qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the command name, which may hold spaces, start after its ')'.
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

class WindowManagersEndToEnd : public SessionTest, public ::testing::WithParamInterface<WindowManager> {
protected:
    bool startWindowManager()
    {
        const WindowManager &wm = GetParam();
        QStringList args = wm.args;
        if (args.contains(QStringLiteral("%config"))) {
            QFile config(dir.filePath(QStringLiteral("wm.conf")));
            if (!config.open(QIODevice::WriteOnly) || config.write("font pango:monospace 8\n") < 0)
                return false;
            config.close();
            args.replaceInStrings(QStringLiteral("%config"), config.fileName());
        }
        manager = std::make_unique<XClient>(x.display(), QLatin1String(wm.program), args);
        return spinUntil([&] { return manager->running() && windowManagerAnnounced(x); }, 15000);
    }

    // Where the window stands: its geometry, and whether it is a child of the root itself (no
    // window manager's frame around it).
    struct Placed {
        QRect geometry;
        bool viewable = false;
        bool unframed = false;
    };
    std::optional<Placed> placed(const QString &title)
    {
        const auto w = x.window(title);
        if (!w)
            return std::nullopt;
        const QString children = x.run(QStringLiteral("xwininfo"), {QStringLiteral("-children"), QStringLiteral("-id"), w->id});
        return Placed{w->geometry, w->viewable, children.contains(QStringLiteral("Parent window id: ")) &&
                                                     children.contains(QStringLiteral("(the root window)"))};
    }

    // The root's children from the bottom of the stack to the top.
    QStringList stackOrder()
    {
        const QString tree = x.run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
        QStringList ids;
        for (const auto &m : QRegularExpression(QStringLiteral("^\\s+(0x[0-9a-f]+) "), QRegularExpression::MultilineOption).globalMatch(tree))
            ids << m.captured(1);
        std::reverse(ids.begin(), ids.end()); // xwininfo lists the topmost first
        return ids;
    }

    // The root child that holds the window with this title (the window manager's frame, if any).
    QString topLevelOf(const QString &title)
    {
        const QString tree = x.run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
        QString top;
        for (const QString &line : tree.split(QLatin1Char('\n'))) {
            const auto m = QRegularExpression(QStringLiteral("^(\\s+)(0x[0-9a-f]+) ")).match(line);
            if (!m.hasMatch())
                continue;
            if (m.captured(1).size() == 5) // the root's children are indented by five spaces
                top = m.captured(2);
            if (line.contains(QStringLiteral("\"%1\"").arg(title)))
                return top;
        }
        return {};
    }

    // The root's child that holds window `id` (its window manager's frame, or itself).
    QString rootChildHolding(QString id)
    {
        for (int depth = 0; depth < 8; ++depth) {
            const QString info = x.run(QStringLiteral("xwininfo"), {QStringLiteral("-children"), QStringLiteral("-id"), id});
            const auto parent = QRegularExpression(QStringLiteral("Parent window id: (0x[0-9a-f]+)( \\(the root window\\))?")).match(info);
            if (!parent.hasMatch() || !parent.captured(2).isEmpty())
                return id;
            id = parent.captured(1);
        }
        return id;
    }

    QStringList clientList()
    {
        const QString list = x.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
        QStringList ids;
        for (const auto &m : QRegularExpression(QStringLiteral("0x[0-9a-f]+")).globalMatch(list))
            ids << m.captured(0);
        return ids;
    }

    // Moves the pointer by real motion (XTest), as a mouse would.
    void nudge(int dx, int dy)
    {
        x.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove_relative"), QStringLiteral("--"), QString::number(dx), QString::number(dy)});
    }

    // From below the notch straight up against the top edge.
    void pushIntoTheNotch()
    {
        x.movePointer(756, 400);
        nudge(0, -600);
    }

    static std::vector<std::pair<QString, QRect>> closedWindows()
    {
        return {{QStringLiteral("Velmora panel"), pillFrame}, {QStringLiteral("Velmora sensor"), sensorFrame}};
    }

    static std::string describe(const std::optional<Placed> &p)
    {
        if (!p)
            return "nowhere";
        return QStringLiteral("%1,%2 %3x%4").arg(p->geometry.x()).arg(p->geometry.y()).arg(p->geometry.width()).arg(p->geometry.height()).toStdString();
    }

    bool expanded() { return app.field(QStringLiteral("expanded")) == 1; }
    bool collapsed() { return app.field(QStringLiteral("expanded")) == 0; }

    QTemporaryDir dir;
    std::unique_ptr<XClient> manager;
};

TEST_P(WindowManagersEndToEnd, PanelKeepsItsPlaceOpensAndClosesWithoutSpinning)
{
    ASSERT_TRUE(startWindowManager()) << GetParam().name << " did not start (is it installed?)";
    Mpv mpv;
    ASSERT_TRUE(mpv.waitPlaying()) << "mpv with its MPRIS plugin did not start playing";
    ASSERT_TRUE(app.launch(x.display())) << app.logText().toStdString();
    ASSERT_TRUE(trackShown()) << app.logText().toStdString();

    // The closed windows: their own size and place, no frame, not managed.
    const QStringList managed = clientList();
    for (const auto &[title, frame] : closedWindows()) {
        std::optional<Placed> p;
        EXPECT_TRUE(spinUntil([&] { return (p = placed(title)) && p->viewable && p->geometry == frame; }, 3000))
            << title.toStdString() << " at " << describe(p);
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->unframed) << title.toStdString() << " was put in a frame";
        EXPECT_FALSE(managed.contains(x.window(title)->id)) << title.toStdString() << " is managed, so task bars and pagers list it";
    }

    // A push into the notch with real motion opens the panel in its own size and place, where the
    // pointer rests over both the sensor and the pill.
    pushIntoTheNotch();
    ASSERT_TRUE(spinUntil([&] { return expanded(); }, 5000)) << "the push did not open the panel\n" << app.logText().toStdString();
    std::optional<Placed> open;
    EXPECT_TRUE(spinUntil([&] { return (open = placed(QStringLiteral("Velmora panel"))) && open->geometry == openFrame; }, 3000))
        << describe(open);

    // Its play button pauses mpv.
    x.click(playButton.x(), playButton.y());
    EXPECT_TRUE(spinUntil([] { return playerctl({QStringLiteral("status")}) == QLatin1String("Paused"); }, 3000))
        << app.logText().toStdString();

    // Resting in the open panel the app stays quiet: far from a spin's 20 % of a core, and its
    // state dump answers.
    const qint64 before = cpuTicks(app.process().processId());
    spinFor(2000);
    const qint64 after = cpuTicks(app.process().processId());
    ASSERT_GE(before, 0);
    const double share = double(after - before) / double(::sysconf(_SC_CLK_TCK)) / 2.0;
    EXPECT_LT(share, 0.10) << "the app used " << share * 100 << " % of a core with the pointer resting in the panel";
    EXPECT_FALSE(app.stateLine().isEmpty()) << "the state dump did not answer";
    EXPECT_TRUE(expanded());

    // Moving away closes it, back to the pill in its place.
    nudge(0, 500);
    EXPECT_TRUE(spinUntil([&] { return collapsed(); }, 5000)) << app.logText().toStdString();
    std::optional<Placed> pill;
    EXPECT_TRUE(spinUntil([&] { return (pill = placed(QStringLiteral("Velmora panel"))) && pill->geometry == pillFrame; }, 3000))
        << describe(pill);

    // An ordinary window across the top of the screen, activated, so the window manager raises it:
    // the closed windows stay above it, and so does the panel opened over it.
    XClient cover(x.display(), QStringLiteral("xmessage"),
                  {QStringLiteral("-name"), QStringLiteral("cover"), QStringLiteral("-title"), QStringLiteral("cover"),
                   QStringLiteral("-geometry"), QStringLiteral("1000x300+256+0"), QStringLiteral(" ")});
    ASSERT_TRUE(spinUntil([&] { const auto w = x.window(QStringLiteral("cover")); return w && w->viewable; }, 10000));
    x.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^cover$"),
                                      QStringLiteral("windowactivate"), QStringLiteral("--sync")});
    const QString coverTop = topLevelOf(QStringLiteral("cover"));
    ASSERT_FALSE(coverTop.isEmpty());
    const auto aboveCover = [&](const QString &title) {
        const QString id = x.window(title)->id;
        return spinUntil([&] { const QStringList s = stackOrder(); return s.indexOf(id) > s.indexOf(coverTop); }, 3000);
    };
    for (const auto &[title, frame] : closedWindows())
        EXPECT_TRUE(aboveCover(title)) << title.toStdString() << " lies below the activated ordinary window";
    pushIntoTheNotch();
    ASSERT_TRUE(spinUntil([&] { return expanded(); }, 5000)) << "the push did not open the panel over the ordinary window";
    EXPECT_TRUE(aboveCover(QStringLiteral("Velmora panel"))) << "the open panel lies below the ordinary window";
    nudge(0, 500);
    EXPECT_TRUE(spinUntil([&] { return collapsed(); }, 5000)) << app.logText().toStdString();
}

TEST_P(WindowManagersEndToEnd, ThePanelFromTheKeyboard)
{
    ASSERT_TRUE(startWindowManager()) << GetParam().name << " did not start (is it installed?)";
    Mpv mpv;
    ASSERT_TRUE(mpv.waitPlaying()) << "mpv with its MPRIS plugin did not start playing";
    ASSERT_TRUE(app.launch(x.display())) << app.logText().toStdString();
    ASSERT_TRUE(trackShown()) << app.logText().toStdString();
    const QProcessEnvironment env = app.process().processEnvironment();

    // A window the user works in, with the keyboard focus, away from the notch.
    XClient work(x.display(), QStringLiteral("xmessage"),
                 {QStringLiteral("-name"), QStringLiteral("work"), QStringLiteral("-title"), QStringLiteral("work"),
                  QStringLiteral("-geometry"), QStringLiteral("400x200+100+500"), QStringLiteral(" ")});
    ASSERT_TRUE(spinUntil([&] { const auto w = x.window(QStringLiteral("work")); return w && w->viewable; }, 10000));
    x.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^work$"),
                                      QStringLiteral("windowactivate"), QStringLiteral("--sync")});
    const auto focus = [&] { return x.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed().toULongLong(); };
    const auto panelId = [&] { return x.window(QStringLiteral("Velmora panel"))->id.toULongLong(nullptr, 16); };
    const quint64 workFocus = x.window(QStringLiteral("work"))->id.toULongLong(nullptr, 16);
    ASSERT_TRUE(spinUntil([&] { return focus() == workFocus; }, 5000)) << "the window manager did not focus the work window";
    x.movePointer(100, 300); // away from the notch and from the work window

    const auto keyboard = [&] { return app.field(QStringLiteral("keyboard")) == 1; };
    EXPECT_EQ(runVelmora({QStringLiteral("--panel"), QStringLiteral("toggle")}, env).status, 0);
    ASSERT_TRUE(spinUntil([&] { return expanded() && keyboard(); }, 5000)) << app.logText().toStdString();
    EXPECT_TRUE(spinUntil([&] { return focus() == panelId(); }, 3000)) << "the panel did not take the keyboard focus";
    spinFor(1500);
    EXPECT_TRUE(expanded()) << "the panel closed with the pointer away";

    // Space presses play/pause, where the focus starts.
    x.key(QStringLiteral("space"));
    EXPECT_TRUE(spinUntil([] { return playerctl({QStringLiteral("status")}) == QLatin1String("Paused"); }, 3000))
        << app.logText().toStdString();

    // Tab moves the ring to next: its left edge turns white.
    const auto ringOnNext = [&] {
        const QImage shot = x.capture(nextButton);
        return !shot.isNull() && near(shot.pixel(1, nextButton.height() / 2), QColor(230, 230, 230), 40);
    };
    EXPECT_FALSE(ringOnNext());
    x.key(QStringLiteral("Tab"));
    EXPECT_TRUE(spinUntil(ringOnNext, 3000)) << "no focus ring on next after Tab";

    // Escape closes the panel and hands the focus back.
    x.key(QStringLiteral("Escape"));
    EXPECT_TRUE(spinUntil([&] { return collapsed() && !keyboard(); }, 5000)) << app.logText().toStdString();
    EXPECT_TRUE(spinUntil([&] { return focus() == workFocus; }, 3000)) << "the focus did not go back to the work window";

    // A click on another window closes a keyboard-opened panel.
    EXPECT_EQ(runVelmora({QStringLiteral("--panel"), QStringLiteral("open")}, env).status, 0);
    ASSERT_TRUE(spinUntil([&] { return expanded() && keyboard(); }, 5000));
    x.click(300, 600);
    EXPECT_TRUE(spinUntil([&] { return collapsed() && !keyboard(); }, 5000)) << app.logText().toStdString();
}

const WindowManager openbox{"openbox", "openbox", {QStringLiteral("--sm-disable")}};
const WindowManager xfwm4{"xfwm4", "xfwm4", {QStringLiteral("--compositor=off")}};
const WindowManager i3{"i3", "i3", {QStringLiteral("-c"), QStringLiteral("%config")}};
const auto byName = [](const ::testing::TestParamInfo<WindowManager> &info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(
    Debian, WindowManagersEndToEnd,
    ::testing::Values(openbox, xfwm4, WindowManager{"marco", "marco", {QStringLiteral("--no-composite")}},
                      WindowManager{"mutter", "mutter", {QStringLiteral("--x11"), QStringLiteral("--replace"), QStringLiteral("--sm-disable")}},
                      WindowManager{"kwin_x11", "kwin_x11", {QStringLiteral("--replace")}}, i3),
    byName);

// The panel steps aside. A window of ours made full screen through the window manager (EWMH):
// with the default setting nothing of Velmora stays viewable or opens while it is full screen, and
// the pill is back right after; with "show" the pill stays above it. A locker of our own (an
// unmanaged window over the screen that grabs the pointer and the keyboard and never raises itself
// again) over a pinned panel: nothing of ours goes above it, even after a push into the notch and
// the watchdog's rounds, the app idles, and the pin is still set when it goes.
class StepsAsideEndToEnd : public WindowManagersEndToEnd {
protected:
    // A pinned panel under a locker that `lock` starts (returning its window) and `unlock` ends:
    // nothing of ours goes above it over a push into the notch and the watchdog's rounds, the app
    // idles, the pin survives, and the panel is back once it ends.
    void expectALockerKeepsUsBelow(const std::function<QString()> &lock, const std::function<void()> &unlock)
    {
        ASSERT_TRUE(startWindowManager()) << GetParam().name << " did not start (is it installed?)";
        Mpv mpv;
        ASSERT_TRUE(mpv.waitPlaying()) << "mpv with its MPRIS plugin did not start playing";
        ASSERT_TRUE(app.launch(x.display(), {{QStringLiteral("VELMORA_SHOW"), QStringLiteral("1")}})) << app.logText().toStdString();
        ASSERT_TRUE(spinUntil([&] { return expanded() && app.field(QStringLiteral("pinned")) == 1; }, 20000))
            << app.logText().toStdString();
        const QString panel = x.window(QStringLiteral("Velmora panel"))->id;
        const QString sensor = x.window(QStringLiteral("Velmora sensor"))->id;

        const QString locker = lock();
        ASSERT_FALSE(locker.isEmpty()) << "the locker did not show";
        // Ours are either unmapped or below the locker, at every look over a push into the notch and
        // the watchdog's rounds (the sensor is put back every 5 s).
        const auto belowLocker = [&] {
            const QStringList stack = stackOrder();
            const auto under = [&](const QString &id) {
                const auto p = x.window(id == panel ? QStringLiteral("Velmora panel") : QStringLiteral("Velmora sensor"));
                return !p || !p->viewable || stack.indexOf(id) < stack.indexOf(locker);
            };
            return under(panel) && under(sensor);
        };
        const qint64 before = cpuTicks(app.process().processId());
        pushIntoTheNotch();
        for (int i = 0; i < 44; ++i) { // 11 s: two of the watchdog's 5 s rounds
            ASSERT_TRUE(belowLocker()) << "one of ours went above the locker after " << i * 250 << " ms\n" << app.logText().toStdString();
            spinFor(250);
        }
        const double share = double(cpuTicks(app.process().processId()) - before) / double(::sysconf(_SC_CLK_TCK)) / 11.0;
        EXPECT_LT(share, 0.05) << "the app used " << share * 100 << " % of a core under the locker (a raise war?)";
        EXPECT_EQ(app.field(QStringLiteral("pinned")), 1) << "the pin ended under the locker";

        unlock();
        EXPECT_TRUE(spinUntil([&] { const auto p = placed(QStringLiteral("Velmora panel")); return p && p->viewable && p->geometry == openFrame; }, 3000))
            << "the pinned panel did not come back\n" << app.logText().toStdString();
        EXPECT_EQ(app.field(QStringLiteral("pinned")), 1);
        EXPECT_TRUE(expanded());
    }
};

TEST_P(StepsAsideEndToEnd, AFullScreenWindowHidesThePillUnlessTheSettingSaysShow)
{
    ASSERT_TRUE(startWindowManager()) << GetParam().name << " did not start (is it installed?)";
    Mpv mpv;
    ASSERT_TRUE(mpv.waitPlaying()) << "mpv with its MPRIS plugin did not start playing";
    ASSERT_TRUE(app.launch(x.display())) << app.logText().toStdString();
    ASSERT_TRUE(trackShown()) << app.logText().toStdString();
    const auto viewable = [&](const QString &title) {
        const auto p = placed(title);
        return p && p->viewable;
    };
    const auto nothingShows = [&] { return !viewable(QStringLiteral("Velmora panel")) && !viewable(QStringLiteral("Velmora sensor")); };
    ASSERT_TRUE(spinUntil([&] { return !nothingShows(); }, 3000));

    OrdinaryWindow video(x.display(), QRect(100, 200, 400, 300), "Video");
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), video.id()});
    video.setFullScreen(true);
    EXPECT_TRUE(spinUntil(nothingShows, 3000)) << "the pill or the sensor stays over the full-screen window\n"
                                                << app.logText().toStdString();
    pushIntoTheNotch();
    spinFor(1500);
    EXPECT_TRUE(collapsed()) << "a push opened the panel over the full-screen window";
    EXPECT_TRUE(nothingShows());

    video.setFullScreen(false);
    QElapsedTimer back;
    back.start();
    EXPECT_TRUE(spinUntil([&] { return viewable(QStringLiteral("Velmora panel")) && viewable(QStringLiteral("Velmora sensor")); }, 3000))
        << app.logText().toStdString();
    std::cout << "[ figure   ] the pill was back " << back.elapsed() << " ms after full screen ended\n";

    app.setPreference(QStringLiteral("fullScreenBehaviour"), QStringLiteral("show"));
    spinFor(1000); // the app reads the edited file
    video.setFullScreen(true);
    spinFor(1500);
    EXPECT_TRUE(viewable(QStringLiteral("Velmora panel")) && viewable(QStringLiteral("Velmora sensor")))
        << "with \"show\" the pill stays over the full-screen window\n" << app.logText().toStdString();
    const QStringList stack = stackOrder();
    EXPECT_GT(stack.indexOf(x.window(QStringLiteral("Velmora panel"))->id), stack.indexOf(rootChildHolding(video.id())))
        << "the pill lies below the full-screen window";
}

TEST_P(StepsAsideEndToEnd, NothingGoesAboveALockerAndAPinSurvivesIt)
{
    std::unique_ptr<UnmanagedWindow> locker; // ours: grabs the pointer and the keyboard, never raises itself
    expectALockerKeepsUsBelow(
        [&] {
            locker = std::make_unique<UnmanagedWindow>(x.display(), QRect(0, 0, 1512, 982), "Locker");
            return locker->grabInput() ? locker->id() : QString();
        },
        [&] { locker.reset(); });
}

TEST_P(StepsAsideEndToEnd, NothingGoesAboveI3lockAndAPinSurvivesIt)
{
    std::unique_ptr<XClient> i3lock; // raises itself whenever something covers it
    expectALockerKeepsUsBelow(
        [&] {
            const QStringList before = stackOrder();
            i3lock = std::make_unique<XClient>(x.display(), QStringLiteral("i3lock"),
                                               QStringList{QStringLiteral("--nofork"), QStringLiteral("--color=203040")});
            QString top;
            spinUntil([&] {
                const QStringList stack = stackOrder();
                top = !stack.isEmpty() && !before.contains(stack.last()) ? stack.last() : QString();
                return !top.isEmpty();
            }, 5000);
            return top;
        },
        [&] { i3lock.reset(); });
}

INSTANTIATE_TEST_SUITE_P(Debian, StepsAsideEndToEnd, ::testing::Values(openbox, xfwm4, i3), byName);

} // namespace
