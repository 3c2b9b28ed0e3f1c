// The session socket end to end, under a private X server: `velmora --media-key` hands a key to the
// running Velmora (the shown mpv pauses and plays) and exits 1 with a message when none runs; the
// socket refuses anything but its requests; an unknown word or a start without a display ends
// before anything starts; without a runtime folder the lock and the socket live in a private
// folder, where another user's planted lock in the shared temporary folder cannot stop Velmora; a
// minimised settings window comes back when Velmora is started again (openbox); and applications
// launched from the panel get the session's environment, not Velmora's own.
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SessionTest.h"
#include "XClient.h"
#include "support/MpvPlayer.h"

using namespace velmora::test;

namespace {

const QString settingsTitle = QStringLiteral("Velmora Settings");

using Outcome = VelmoraRun;

// The name the lock and the socket carry for one display, worked out here apart from the
// application: characters outside letters, digits, dot, underscore and hyphen become an
// underscore, so ":99" gives "velmora-_99". The inner QString is a copy because replace() edits in
// place.
QString sessionKey(const QString &display)
{
    return QStringLiteral("velmora-") + QString(display).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
}

class SessionEndToEnd : public SessionTest {
protected:
    // The bare word playerctl prints, compared exactly with "Playing" or "Paused" below.
    QString playerStatus() { return playerctl({QStringLiteral("status")}); }
};

} // namespace

TEST_F(SessionEndToEnd, MediaKeyCommandReachesTheShownPlayer)
{
    Mpv mpv;
    ASSERT_TRUE(mpv.waitPlaying()) << "mpv with its MPRIS plugin did not start playing";
    ASSERT_TRUE(app.launch(x.display())) << app.logText().toStdString();
    ASSERT_TRUE(trackShown()) << app.logText().toStdString();
    // The commands below run with the application's own environment, so they look for the socket
    // of the same display and runtime folder.
    const QProcessEnvironment env = app.process().processEnvironment();

    struct Step {
        const char *verb;
        const char *status; // mpv's after the command
        const char *logged;
    };
    // The order matters: each row starts from the status the row before left, with mpv playing at
    // first. The repeated play and pause must change nothing, which a plain toggle would fail.
    // Rows with nullptr only need some line from the command in the log, not a particular outcome.
    const Step steps[] = {
        {"play-pause", "Paused", "Media key playPause from velmora --media-key -> Velmora handled it"},
        {"play", "Playing", "Media key play from velmora --media-key -> Velmora handled it"},
        {"play", "Playing", nullptr},
        {"pause", "Paused", "Media key pause from velmora --media-key -> Velmora handled it"},
        {"pause", "Paused", nullptr},
        {"play-pause", "Playing", nullptr},
    };
    for (const Step &s : steps) {
        // Counted before the command, so that only lines logged after it are searched. The log
        // keeps growing, and a line from an earlier step would otherwise satisfy a later one.
        const qsizetype before = app.log().size();
        const Outcome run = runVelmora({QStringLiteral("--media-key"), QString::fromLatin1(s.verb)}, env);
        EXPECT_EQ(run.status, 0) << s.verb << ": " << run.output.toStdString();
        // The command is a process of its own and may be done before the application's log line
        // has been read here, hence the wait.
        EXPECT_TRUE(spinUntil([&] { return app.log().size() > before && app.log().mid(before).join('\n').contains(QStringLiteral("from velmora --media-key")); }, 3000))
            << s.verb << ": " << app.logText().toStdString();
        // contains() on a list compares whole entries: the expected text must be a complete log
        // line, not a part of one.
        if (s.logged) {
            EXPECT_TRUE(app.log().mid(before).contains(QString::fromLatin1(s.logged))) << s.verb << ": " << app.logText().toStdString();
        }
        // Asked of mpv through playerctl and not of Velmora, so a key that was logged but did not
        // reach the player fails here.
        EXPECT_TRUE(spinUntil([&] { return playerStatus() == QLatin1String(s.status); }, 3000)) << s.verb << " left mpv " << playerStatus().toStdString();
        spinFor(700); // the panel's poll confirms what it guessed, so the next command sees mpv's state
    }
    EXPECT_TRUE(app.logText().contains(QStringLiteral("Media key playPause sent to system:mpv")))
        << "the same route as a real key: the shown MPRIS player";
    // The exit status tells nothing about mpv, so the title decides: the wait ends once the second
    // track is the current one.
    const Outcome next = runVelmora({QStringLiteral("--media-key"), QStringLiteral("next")}, env);
    EXPECT_EQ(next.status, 0);
    EXPECT_TRUE(spinUntil([] { return playerctl({QStringLiteral("metadata"), QStringLiteral("title")}) == QLatin1String("Tone Two"); }, 3000));
}

TEST_F(SessionEndToEnd, MediaKeyCommandWithoutARunningVelmoraSaysSoAndFails)
{
    // Nothing is launched in this test, so the private display has no Velmora. DISPLAY is set all
    // the same: a start without a display also exits with 1, and the message checked below tells
    // the two apart.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.display());
    const Outcome none = runVelmora({QStringLiteral("--media-key"), QStringLiteral("play-pause")}, env);
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(none.output.contains(QStringLiteral("Velmora is not running in this session"))) << none.output.toStdString();

    // The word missing, a word that is not in the list, and one word too many. No Velmora runs
    // here, so status 2 instead of 1 shows that the words are judged before a running one is
    // looked for.
    for (const QStringList &wrong : {QStringList{QStringLiteral("--media-key")}, QStringList{QStringLiteral("--media-key"), QStringLiteral("stop")},
                                     QStringList{QStringLiteral("--media-key"), QStringLiteral("next"), QStringLiteral("extra")}}) {
        const Outcome run = runVelmora(wrong, env);
        EXPECT_EQ(run.status, 2) << wrong.join(' ').toStdString();
        EXPECT_TRUE(run.output.contains(QStringLiteral("Usage: velmora --media-key play-pause|next|previous|play|pause")));
    }
    const Outcome help = runVelmora({QStringLiteral("--help")}, env);
    EXPECT_TRUE(help.output.contains(QStringLiteral("bindsym XF86AudioPlay exec velmora --media-key play-pause")));
}

// An unknown word is a usage error before anything starts: the running Velmora is not asked to
// show its settings. Without a display the start ends with one line, not Qt's abort.
TEST_F(SessionEndToEnd, UnknownWordsAndAMissingDisplayStopAtTheCommandLine)
{
    // A running Velmora is needed here: only then would a word wrongly taken for a plain start
    // show up, as its settings window.
    ASSERT_TRUE(app.launch(x.display())) << app.logText().toStdString();
    const QProcessEnvironment env = app.process().processEnvironment();
    for (const QString &word : {QStringLiteral("--whatever"), QStringLiteral("settings")}) {
        const Outcome run = runVelmora({word}, env);
        EXPECT_EQ(run.status, 2) << word.toStdString() << ": " << run.output.toStdString();
        // The message must quote the word back, so the user sees which one was not understood.
        EXPECT_TRUE(run.output.contains(QLatin1Char('"') + word + QLatin1Char('"'))) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QStringLiteral("velmora --help"))) << run.output.toStdString();
    }
    // Passing means waiting out the whole three seconds, as the window would come from another
    // process and could appear a little after the command has ended.
    EXPECT_FALSE(spinUntil([&] { return x.window(settingsTitle) && x.window(settingsTitle)->viewable; }, 3000))
        << "the running Velmora was asked to show its settings";

    // QT_QPA_PLATFORM goes as well: a value such as "offscreen" would let Qt start without any
    // display, and the test would no longer meet the case it is about.
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        bare.remove(QString::fromLatin1(name));
    const Outcome headless = runVelmora({}, bare);
    EXPECT_EQ(headless.status, 1) << "-1: it crashed or hung; " << headless.output.toStdString();
    // The whole output is compared, so one more line, from Qt for instance, fails the test.
    EXPECT_EQ(headless.output, QStringLiteral("Velmora needs a graphical session: neither WAYLAND_DISPLAY nor DISPLAY is set\n"));
    EXPECT_EQ(runVelmora({QStringLiteral("--version")}, bare).status, 0) << "the version needs no display";
}

TEST_F(SessionEndToEnd, TheSocketTakesOnlyItsRequests)
{
    ASSERT_TRUE(app.launch(x.display())) << app.logText().toStdString();
    // Built from this process's own XDG_RUNTIME_DIR, which the application is started with too.
    // For display ":99" the path ends in "/velmora-_99.socket".
    const QString socketPath = qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/') + sessionKey(x.display()) + QStringLiteral(".socket");
    // Sends one request over a connection of its own and returns the answer. Without a connection
    // within two seconds it returns a text that equals no real answer, so the comparison fails
    // with a readable reason.
    const auto ask = [&](const QByteArray &line) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (!socket.waitForConnected(2000))
            return QByteArray("no connection");
        socket.write(line);
        QByteArray answer;
        // The answer may come in pieces, so they are gathered until a line end or until the other
        // side hangs up. Reading comes before the look at the state, so bytes that arrived along
        // with the hang-up are kept.
        spinUntil([&] {
            answer += socket.readAll();
            return answer.endsWith('\n') || socket.state() == QLocalSocket::UnconnectedState;
        }, 3000);
        return answer;
    };
    // A known request with a word it does not take, an unknown request, and a valid one with
    // something after it: a check of the first word or of the beginning alone would let some of
    // these through.
    for (const QByteArray &line : {QByteArray("media-key stop\n"), QByteArray("quit\n"), QByteArray("media-key play-pause extra\n")})
        EXPECT_EQ(ask(line), QByteArray("refused\n")) << line.constData();
    EXPECT_FALSE(x.window(settingsTitle) && x.window(settingsTitle)->viewable) << "a refused request does nothing";
    // The valid request comes last: it shows that the refusals left the socket working, and that
    // the window test above looks for a window that can indeed appear.
    EXPECT_EQ(ask("settings\n"), QByteArray("ok\n"));
    EXPECT_TRUE(spinUntil([&] { return x.window(settingsTitle) && x.window(settingsTitle)->viewable; }, 5000)) << "reopen still works";
}

TEST_F(SessionEndToEnd, WithoutARuntimeFolderTheClaimIsPrivate)
{
    // With XDG_RUNTIME_DIR unset, Qt's own fallback is "runtime-<user>" in the temporary folder;
    // another user has made that one first (so Qt refuses it), and has planted a lock held by a
    // live process and a socket that answers "ok" in the temporary folder itself, where the
    // claim used to end up.
    QTemporaryDir tmp;
    // QTemporaryDir makes a folder for its owner only. Mode 01777, open to everyone with the
    // sticky bit, makes it like the usual shared temporary folder.
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 01777), 0);
    const QByteArray taken = QFile::encodeName(tmp.path() + QStringLiteral("/runtime-") + QString::fromLocal8Bit(getpwuid(geteuid())->pw_name));
    ASSERT_EQ(::mkdir(taken.constData(), 0700), 0);
    // Only root can give a folder to another owner. An ordinary user gets the same refusal by the
    // mode, since Qt wants the runtime folder both owned by the user and at 0700.
    if (::geteuid() == 0)
        ASSERT_EQ(::chown(taken.constData(), 65534, 65534), 0);
    else
        ASSERT_EQ(::chmod(taken.constData(), 0777), 0); // not private: refused all the same
    const QString key = sessionKey(x.display());
    const QString shared = tmp.path() + QLatin1Char('/') + key;
    // The same name the application would use, but in the shared folder. This test process holds
    // the lock and stays alive, so QLockFile cannot take it for a stale one.
    QLockFile planted(shared + QStringLiteral(".lock"));
    ASSERT_TRUE(planted.tryLock(0));
    QLocalServer impostor;
    ASSERT_TRUE(impostor.listen(shared + QStringLiteral(".socket")));
    int asked = 0;
    // Counts whoever connects and answers as a running Velmora would. A start that fell for it
    // would exit believing it had handed over, and the count would tell. The loop empties the
    // queue, since one signal may find several connections waiting.
    QObject::connect(&impostor, &QLocalServer::newConnection, [&] {
        while (QLocalSocket *s = impostor.nextPendingConnection()) {
            ++asked;
            s->write("ok\n");
            s->flush();
        }
    });

    QTemporaryDir cache;
    // TMPDIR leads to the folder prepared above, and the cache folder is the test's own, so the
    // place the claim should fall back to is known and starts out empty.
    const QMap<QString, QString> env = {{QStringLiteral("XDG_RUNTIME_DIR"), QString()},
                                        {QStringLiteral("XDG_CACHE_HOME"), cache.path()},
                                        {QStringLiteral("TMPDIR"), tmp.path()}};
    ASSERT_TRUE(app.launch(x.display(), env)) << "Velmora starts: " << app.logText().toStdString();
    EXPECT_EQ(asked, 0);
    const QString folder = cache.filePath(QStringLiteral("velmora"));
    struct stat st {};
    // lstat looks at the name itself: a symbolic link there would show its own mode, 0777 on
    // Linux, and fail the next check. The mask leaves only the permission bits, without the file
    // type.
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + key + QStringLiteral(".lock")));
    EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + key + QStringLiteral(".socket")));

    // A second start in the same session finds the first there.
    QProcessEnvironment second = app.process().processEnvironment();
    // With the same environment the second start works out the same private folder, finds the lock
    // taken and passes its request on through the socket beside it. Status 0 and the window of the
    // first are the proof.
    const Outcome run = runVelmora({}, second);
    EXPECT_EQ(run.status, 0) << run.output.toStdString();
    EXPECT_TRUE(spinUntil([&] { return x.window(settingsTitle) && x.window(settingsTitle)->viewable; }, 5000));
    EXPECT_EQ(asked, 0) << "the planted socket was never asked";
    impostor.close();
}

TEST_F(SessionEndToEnd, StartingAgainBringsAMinimisedSettingsWindowBack)
{
    // A window manager is needed: it is what minimises a window and keeps its WM_STATE property up
    // to date. The pointer keeps openbox running until the test ends.
    std::unique_ptr<XClient> openbox;
    ASSERT_TRUE(startOpenbox(x, openbox)) << "openbox did not start";
    ASSERT_TRUE(app.launch(x.display(), {{QStringLiteral("VELMORA_SETTINGS"), QStringLiteral("1")}})) << app.logText().toStdString();
    ASSERT_TRUE(spinUntil([&] { return x.window(settingsTitle) && x.window(settingsTitle)->viewable; }, 8000));
    // Kept for the whole test, so that the state is read from this very window and a newly made
    // one with the same title would not pass for it.
    const QString id = x.window(settingsTitle)->id;
    const auto wmState = [&] {
        return x.run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("WM_STATE")});
    };
    ASSERT_TRUE(wmState().contains(QStringLiteral("window state: Normal"))) << wmState().toStdString();

    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), id});
    // xdotool only asks for the change. Without this wait the second start could meet a window
    // that is not minimised yet, and the test would prove nothing.
    ASSERT_TRUE(spinUntil([&] { return wmState().contains(QStringLiteral("window state: Iconic")); }, 5000)) << wmState().toStdString();

    const Outcome again = runVelmora({}, app.process().processEnvironment());
    EXPECT_EQ(again.status, 0) << again.output.toStdString();
    EXPECT_TRUE(spinUntil([&] { return wmState().contains(QStringLiteral("window state: Normal")); }, 5000)) << wmState().toStdString();
    EXPECT_TRUE(spinUntil([&] { return x.window(settingsTitle) && x.window(settingsTitle)->viewable; }, 3000));
}

TEST_F(SessionEndToEnd, LaunchedAppsGetTheSessionsEnvironment)
{
    // A Wayland session (XWayland's display here): Velmora runs itself through xcb without X
    // shared memory, and must not hand either to what it launches.
    QTemporaryDir data;
    QDir(data.path()).mkpath(QStringLiteral("applications"));
    const QString out = data.filePath(QStringLiteral("env.txt"));
    const QString script = data.filePath(QStringLiteral("dump-env.sh"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The list is written under another name and then moved. A move within one folder is a
        // single step, so once env.txt exists it is complete, and the wait below needs no second
        // check.
        f.write("#!/bin/sh\nenv > '" + QFile::encodeName(out) + ".part' && mv '" + QFile::encodeName(out) + ".part' '"
                + QFile::encodeName(out) + "'\n");
    }
    // Set after the block above has closed the file: its text is then on disk, and Linux refuses
    // to run a file that is still open for writing.
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString entry = data.filePath(QStringLiteral("applications/dumpenv.desktop"));
    {
        QFile f(entry);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nType=Application\nName=Dump\nExec=" + QFile::encodeName(script) + "\n");
    }
    // Set before the launch, so the panel has its one app in the right column from the start. The
    // entry is named by its full path.
    app.setPreference(QStringLiteral("rightSide"), QStringLiteral("apps"));
    app.setPreference(QStringLiteral("apps"), QStringList{entry});
    ASSERT_TRUE(app.launch(x.display(), {{QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland")},
                                         {QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-velmora-test")},
                                         {QStringLiteral("QT_QPA_PLATFORM"), QString()},
                                         {QStringLiteral("VELMORA_SHOW"), QStringLiteral("1")},
                                         {QStringLiteral("VELMORA_FAKE_ART"), QStringLiteral("file:///nonexistent/cover.png")}}))
        << app.logText().toStdString();
    EXPECT_TRUE(app.logText().contains(QStringLiteral("Notch: display route: XWayland")));
    EXPECT_TRUE(app.logText().contains(QStringLiteral("bind them to velmora --media-key"))) << "the keys' route under Wayland";
    ASSERT_TRUE(spinUntil([&] { return app.field(QStringLiteral("expanded")) == 1; }, 5000));
    spinFor(600); // the open animation

    // The panel is 480 wide and starts at x = 516 on this screen, so 883 is 367 pixels into it.
    // The click works only once the panel has stopped moving.
    x.click(883, 80); // the one app in the panel's right column
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(out); }, 5000)) << "the app was not launched";
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The newline in front lets the first variable match "\nNAME=" like the others. It also ties a
    // match to the start of a line, so a longer name that ends the same way does not count.
    const QString env = QLatin1Char('\n') + QString::fromUtf8(f.readAll());
    EXPECT_TRUE(env.contains(QStringLiteral("\nWAYLAND_DISPLAY=wayland-velmora-test\n"))) << env.toStdString();
    EXPECT_TRUE(env.contains(QStringLiteral("\nQT_QPA_PLATFORM=\n"))) << "the session's own (empty) value" << env.toStdString();
    // Searched without the line start, as neither text may appear anywhere: both would be
    // Velmora's own settings for itself.
    EXPECT_FALSE(env.contains(QStringLiteral("QT_QPA_PLATFORM=xcb"))) << env.toStdString();
    EXPECT_FALSE(env.contains(QStringLiteral("QT_XCB_NO_MITSHM"))) << env.toStdString();
}
