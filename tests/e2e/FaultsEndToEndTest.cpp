// Faults the running app must survive, each under its own X server and bus: the Now Playing
// stream's perl killed, a player that stops answering or vanishes, the session bus restarted, an
// artwork server that never answers, a 50 MB cover, a cover address naming a FIFO nobody writes,
// and desktop entries that are huge or broken.
// Through every fault the panel's hover keeps working: the state line answers and a push into
// the notch opens the panel. Only processes these tests started (or the app started) are signalled.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "VelmoraApp.h"
#include "XSession.h"
#include "support/FakeMprisPlayer.h"
#include "support/LocalHttpServer.h"
#include "support/MpvPlayer.h"
#include "support/PrivateBus.h"
#include "support/Wait.h"

using namespace velmora::test;

namespace {
constexpr int stripX = 756;

// The pid of the app's perl child (its Now Playing stream); 0 when there is none.
qint64 perlChildOf(qint64 parent)
{
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        const QByteArray name = text.mid(text.indexOf('(') + 1, close - text.indexOf('(') - 1);
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (name == "perl" && fields.size() > 1 && fields[1].toLongLong() == parent)
            return entry.toLongLong();
    }
    return 0;
}

class FaultsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        x.movePointer(100, 500);
    }

    void launch(const QMap<QString, QString> &switches = {})
    {
        ASSERT_TRUE(app.launch(x.display(), switches)) << app.logText().toStdString();
    }
    bool trackShown(int ms = 20000)
    {
        return spinUntil([this] { return app.field(QStringLiteral("pill")) == 1; }, ms);
    }
    // The state line answers, a push into the strip opens the panel and leaving closes it.
    ::testing::AssertionResult hoverWorks()
    {
        if (app.stateLine().isEmpty())
            return ::testing::AssertionFailure() << "no state line";
        x.movePointer(stripX, 0);
        if (!spinUntil([this] { return app.field(QStringLiteral("expanded")) == 1; }, 4000))
            return ::testing::AssertionFailure() << "did not open: " << app.stateLine().toStdString();
        x.movePointer(100, 500);
        if (!spinUntil([this] { return app.field(QStringLiteral("expanded")) == 0; }, 4000))
            return ::testing::AssertionFailure() << "did not close: " << app.stateLine().toStdString();
        return ::testing::AssertionSuccess();
    }

    PrivateBus bus;
    XSession x{1512, 982};
    VelmoraApp app;
};
} // namespace

TEST_F(FaultsEndToEnd, PerlKilledWhileATrackPlaysIsStartedAgainAndTheTrackComesBack)
{
    Mpv mpv;
    ASSERT_TRUE(mpv.waitPlaying());
    launch();
    ASSERT_TRUE(trackShown()) << app.logText().toStdString();
    const qint64 perl = perlChildOf(app.process().processId());
    ASSERT_GT(perl, 0);

    ::kill(pid_t(perl), SIGKILL);
    EXPECT_TRUE(hoverWorks());
    qint64 next = 0;
    EXPECT_TRUE(spinUntil([&] { return (next = perlChildOf(app.process().processId())) > 0 && next != perl; }, 12000))
        << "a new stream within the restart delay";
    EXPECT_TRUE(trackShown());
    EXPECT_EQ(app.process().state(), QProcess::Running);
}

TEST_F(FaultsEndToEnd, APlayerThatStopsAnsweringThenVanishes)
{
    Mpv mpv;
    ASSERT_TRUE(mpv.waitPlaying());
    launch();
    ASSERT_TRUE(trackShown()) << app.logText().toStdString();

    ::kill(pid_t(mpv.pid()), SIGSTOP); // still on the bus, answers nothing
    spinFor(2000);
    EXPECT_TRUE(hoverWorks());
    ::kill(pid_t(mpv.pid()), SIGCONT);
    EXPECT_TRUE(trackShown());

    ::kill(pid_t(mpv.pid()), SIGKILL); // gone in the middle of whatever was being asked
    EXPECT_TRUE(hoverWorks());
    EXPECT_TRUE(spinUntil([this] { return app.field(QStringLiteral("pill")) == 0; }, 15000)) << "its track leaves";
    EXPECT_EQ(app.process().state(), QProcess::Running);
}

TEST_F(FaultsEndToEnd, TheSessionBusRestartedUnderTheRunningApp)
{
    {
        Mpv first;
        ASSERT_TRUE(first.waitPlaying());
        launch();
        ASSERT_TRUE(trackShown()) << app.logText().toStdString();
        ASSERT_TRUE(bus.restart());
    }
    spinFor(1000);
    EXPECT_EQ(app.process().state(), QProcess::Running) << app.logText().toStdString();
    EXPECT_TRUE(hoverWorks());
    Mpv second; // a player on the new bus
    ASSERT_TRUE(second.waitPlaying());
    EXPECT_TRUE(trackShown(30000)) << "the system source comes back: " << app.logText().toStdString();
}

TEST_F(FaultsEndToEnd, AnArtworkServerThatNeverAnswers)
{
    LocalHttpServer art;
    LocalHttpServer::Response silent(200, "never sent", "image/png");
    silent.delayMs = 10 * 60 * 1000;
    art.route("/art.png", silent);
    launch({{QStringLiteral("VELMORA_FAKE_ART"), art.url("/art.png").toString()}});
    ASSERT_TRUE(trackShown());
    ASSERT_TRUE(spinUntil([&] { return art.requestCount("/art.png") > 0; }, 10000));
    EXPECT_TRUE(hoverWorks());
    EXPECT_TRUE(hoverWorks());
}

TEST_F(FaultsEndToEnd, AFiftyMegabyteCoverBesideTheTrack)
{
    QTemporaryDir dir;
    const QString track = dir.filePath(QStringLiteral("one.flac"));
    ASSERT_TRUE(QFile::copy(tones().one, track));
    QFile cover(dir.filePath(QStringLiteral("cover.jpg")));
    ASSERT_TRUE(cover.open(QIODevice::WriteOnly));
    const QByteArray block(1024 * 1024, '\xff');
    for (int i = 0; i < 50; ++i)
        cover.write(block);
    cover.close();

    Mpv mpv({track});
    ASSERT_TRUE(mpv.waitPlaying());
    launch();
    ASSERT_TRUE(trackShown()) << app.logText().toStdString();
    EXPECT_TRUE(hoverWorks());
    EXPECT_EQ(app.process().state(), QProcess::Running);
}

// Any program on the session bus can name a cover; one that names a FIFO nobody writes must not
// freeze the app: the panel still opens by hover and a second start is still answered.
TEST_F(FaultsEndToEnd, ACoverAddressNamingAFifoNobodyWrites)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("cover.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    FakeMprisPlayer radio(bus.address(), QStringLiteral("radio"));
    radio.desktopEntry = QStringLiteral("org.example.Radio");
    radio.title = QStringLiteral("Late Show");
    radio.artUrl = QUrl::fromLocalFile(fifo).toString();
    ASSERT_TRUE(radio.registered());

    launch();
    ASSERT_TRUE(trackShown()) << app.logText().toStdString();
    spinFor(2500); // a few polls, each asking for the cover again
    EXPECT_TRUE(hoverWorks());
    EXPECT_TRUE(hoverWorks());

    QProcess second;
    second.setProcessEnvironment(app.process().processEnvironment());
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(VelmoraApp::buildDir() + QStringLiteral("/bin/velmora"), {});
    ASSERT_TRUE(second.waitForFinished(15000));
    const QString output = QString::fromUtf8(second.readAll());
    EXPECT_EQ(second.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("did not answer"))) << output.toStdString();
    EXPECT_EQ(app.process().state(), QProcess::Running);
}

TEST_F(FaultsEndToEnd, DesktopEntriesThatAreHugeOrBroken)
{
    QTemporaryDir data;
    QDir(data.path()).mkpath(QStringLiteral("applications"));
    const QString huge = data.filePath(QStringLiteral("applications/huge.desktop"));
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nExec=/bin/true\nName=");
    file.write(QByteArray(10 * 1024 * 1024, 'n'));
    file.close();
    const QString broken = data.filePath(QStringLiteral("applications/broken.desktop"));
    ASSERT_TRUE(QFile::link(data.filePath(QStringLiteral("nowhere.desktop")), broken));

    app.setPreference(QStringLiteral("rightSide"), QStringLiteral("apps"));
    app.setPreference(QStringLiteral("apps"), QStringList{huge, broken});
    launch({{QStringLiteral("XDG_DATA_HOME"), data.path()}});
    EXPECT_TRUE(hoverWorks());
    EXPECT_TRUE(hoverWorks());
    EXPECT_EQ(app.process().state(), QProcess::Running);
}
