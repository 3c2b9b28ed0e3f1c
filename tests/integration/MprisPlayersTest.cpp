// The MPRIS players over a private bus: a real mpv beside fake players named like Chromium's (no
// desktop entry), one known only by its Identity, and one that never answers. The app's reader
// and Quillfeed name them alike; the hung one costs a read no more than its bound; commands reach
// the player they name; the players' change signals reach the reader's watchers at once.
// With no player at all the reader asks the bus nothing, and wakes no thread, until one comes.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "base/MainThread.h"
#include "integration/MprisHarness.h"
#include "platform/linux/QtMprisService.h"
#include "support/FakeMprisPlayer.h"
#include "support/MpvPlayer.h"
#include "support/PrivateBus.h"
#include "support/Wait.h"

using namespace velmora;
using namespace velmora::test;

namespace {
// One read through the service's own queue, the test's loop serving the fake players.
QList<MprisReading> readOnce(QtMprisService &service, qint64 *elapsedMs = nullptr)
{
    std::optional<QList<MprisReading>> got;
    QElapsedTimer timer;
    timer.start();
    service.read([&](QList<MprisReading> readings) { got = std::move(readings); });
    EXPECT_TRUE(spinUntil([&] { return got.has_value(); }, 10000));
    if (elapsedMs)
        *elapsedMs = timer.elapsed();
    return got.value_or(QList<MprisReading>());
}

class MprisPlayersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty());
        QDir(data.path()).mkpath(QStringLiteral("applications"));
        QFile entry(data.filePath(QStringLiteral("applications/org.example.Tuner.desktop")));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Tuner\nExec=true\n");
        entry.close();
        chromium.desktopEntry.reset();
        chromium.identity = QStringLiteral("Chromium");
        chromium.title = QStringLiteral("Page Song");
        tuner.desktopEntry.reset();
        tuner.identity = QStringLiteral("Tuner");
        tuner.playing = false;
        stuck.hangs = true;
        ASSERT_TRUE(chromium.registered() && tuner.registered() && stuck.registered());
    }

    QList<MprisReading> read(QtMprisService &service, qint64 *elapsedMs = nullptr) { return readOnce(service, elapsedMs); }

    PrivateBus bus;
    QTemporaryDir data;
    FakeMprisPlayer chromium{bus.address(), QStringLiteral("chromium.instance4242")};
    FakeMprisPlayer tuner{bus.address(), QStringLiteral("tuner_app.instance7")};
    FakeMprisPlayer stuck{bus.address(), QStringLiteral("stuck")};
};

QString byBus(const QList<MprisReading> &readings)
{
    QStringList out;
    for (const MprisReading &r : readings)
        out << r.busName.mid(23) + QLatin1Char('=') + r.appID + QLatin1Char(':') + r.title + (r.playing ? "+" : "-");
    return out.join(QLatin1Char(' '));
}
} // namespace

TEST_F(MprisPlayersTest, EveryAnsweringPlayerIsReadAndNamedWithinTheBound)
{
    Mpv mpv;
    ASSERT_TRUE(mpv.waitPlaying());
    QtMprisService service(QDBusConnection::connectToBus(bus.address(), QStringLiteral("mpris-test")), {data.path()});

    qint64 elapsed = 0;
    QList<MprisReading> readings = read(service, &elapsed); // the first read asks every player
    EXPECT_LT(elapsed, QtMprisService::readBoundMs + 1500) << "the hung player is not waited for past the bound";
    EXPECT_FALSE(byBus(readings).contains(QStringLiteral("stuck"))) << "the hung player is left out";
    // mpv names its file until it has read its tags (and signals the change).
    ASSERT_TRUE(spinUntil([&] {
        readings = read(service);
        return byBus(readings).contains(QStringLiteral("Tone One"));
    }, 10000)) << byBus(readings).toStdString();
    EXPECT_EQ(byBus(readings).toStdString(), "chromium.instance4242=org.chromium.Chromium:Page Song+ mpv=mpv:Tone One+ "
                               "tuner_app.instance7=org.example.Tuner:Fake Song-");
    for (const MprisReading &r : readings)
        if (r.appID == QLatin1String("mpv")) {
            EXPECT_EQ(r.artist, "Ann");
            EXPECT_EQ(r.album, "Test Tones");
            EXPECT_NEAR(r.duration, 120, 1);
        }

    // Nothing signalled: the next read answers from the last one without asking the players.
    const int asked = chromium.questions;
    tuner.title = QStringLiteral("Unsignalled");
    EXPECT_FALSE(byBus(read(service)).contains(QStringLiteral("Unsignalled")));
    EXPECT_EQ(chromium.questions, asked);

    // Commands reach exactly the player they name, and the next read asks again.
    service.call(chromium.busName(), QStringLiteral("PlayPause"));
    EXPECT_TRUE(spinUntil([&] { return !chromium.playing; }, 5000));
    EXPECT_TRUE(tuner.calls.isEmpty());
    service.call(QStringLiteral("org.mpris.MediaPlayer2.mpv"), QStringLiteral("PlayPause"));
    EXPECT_TRUE(spinUntil([] { return playerctl({QStringLiteral("-p"), QStringLiteral("mpv"), QStringLiteral("status")}) == QLatin1String("Paused"); }, 5000));
    service.setPosition(QStringLiteral("org.mpris.MediaPlayer2.mpv"), 60);
    EXPECT_TRUE(spinUntil([] {
        return std::abs(playerctl({QStringLiteral("-p"), QStringLiteral("mpv"), QStringLiteral("position")}).toDouble() - 60) < 3;
    }, 5000));
    const QString after = byBus(read(service));
    EXPECT_EQ(after.count(QLatin1Char('+')), 0) << "both paused now: " << after.toStdString();
    EXPECT_TRUE(after.contains(QStringLiteral("Unsignalled")));
}

TEST_F(MprisPlayersTest, QuillfeedNamesPlayersWithoutADesktopEntryTheSameWay)
{
    stuck.hangs = false;
    stuck.playing = false; // Quillfeed follows the player that plays
    tuner.playing = false;
    const QByteArray home = qgetenv("XDG_DATA_HOME"), dirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    qputenv("XDG_DATA_DIRS", data.path().toUtf8());
    {
        StreamRun stream;
        QJsonObject line;
        EXPECT_TRUE(spinUntil([&] {
            line = stream.next(3000);
            return line.value(QStringLiteral("title")).toString() == QLatin1String("Page Song");
        }, 15000));
        EXPECT_EQ(line.value(QStringLiteral("bundle")).toString(), "org.chromium.Chromium");
    }
    chromium.playing = false;
    tuner.playing = true;
    {
        StreamRun stream;
        QJsonObject line;
        EXPECT_TRUE(spinUntil([&] {
            line = stream.next(3000);
            return line.value(QStringLiteral("playing")).toInt() == 1;
        }, 15000));
        EXPECT_EQ(line.value(QStringLiteral("bundle")).toString(), "org.example.Tuner") << "the entry whose Name is the Identity";
    }
    qputenv("XDG_DATA_HOME", home); // an empty value means the defaults, as unset does
    qputenv("XDG_DATA_DIRS", dirs);
}

TEST_F(MprisPlayersTest, PlayersChangesReachTheWatchersAtOnce)
{
    QtMprisService service(QDBusConnection::connectToBus(bus.address(), QStringLiteral("mpris-watch")), {data.path()});
    int told = 0;
    const int watch = service.watch([&] { ++told; });
    read(service); // the first read is a full one anyway
    std::unique_ptr<FakeMprisPlayer> newcomer;
    QDBusConnection other = QDBusConnection::connectToBus(bus.address(), QStringLiteral("not-a-player"));

    struct Row { const char *name; std::function<void()> act; bool told; };
    const Row rows[] = {
        {"a player's property change", [&] { tuner.announce(); }, true},
        {"a change of another of its interfaces", [&] { tuner.announce(QStringLiteral("org.mpris.MediaPlayer2.TrackList")); }, false},
        {"a seek", [&] { chromium.seeked(42); }, true},
        {"a player comes", [&] { newcomer = std::make_unique<FakeMprisPlayer>(bus.address(), QStringLiteral("newcomer")); }, true},
        {"a player goes", [&] { newcomer.reset(); }, true},
        {"playerctl's mirror comes", [&] { newcomer = std::make_unique<FakeMprisPlayer>(bus.address(), QStringLiteral("playerctld")); }, false},
        {"a name that is no player's", [&] { other.registerService(QStringLiteral("org.example.Other")); }, false},
    };
    for (const Row &row : rows) {
        told = 0;
        row.act();
        if (row.told)
            EXPECT_TRUE(spinUntil([&] { return told > 0; }, 3000)) << row.name;
        else
            spinFor(400);
        EXPECT_EQ(told > 0, row.told) << row.name;
    }

    // A change told is read in full by the next read; a watch ended hears nothing more.
    tuner.title = QStringLiteral("Signalled");
    tuner.announce();
    ASSERT_TRUE(spinUntil([&] { return told > 0; }, 3000));
    EXPECT_TRUE(byBus(read(service)).contains(QStringLiteral("Signalled")));
    service.unwatch(watch);
    told = 0;
    tuner.announce();
    spinFor(400);
    EXPECT_EQ(told, 0);
    newcomer.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("not-a-player"));
}

TEST(MprisReaderWithoutPlayers, AsksTheBusNothingUntilAPlayerComes)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QtMprisService service(QDBusConnection::connectToBus(bus.address(), QStringLiteral("mpris-none")), {});
    EXPECT_TRUE(readOnce(service).isEmpty());
    // Past the quiet spell after which a player that signals nothing is looked at again.
    spinFor(QtMprisService::quietRefreshMs + 300);
    const qint64 busRuns = bus.timesRun();
    ASSERT_GE(busRuns, 0);
    for (int i = 0; i < 2; ++i) {
        bool onMain = false;
        std::optional<QList<MprisReading>> got;
        service.read([&](QList<MprisReading> readings) {
            onMain = isMainThread();
            got = std::move(readings);
        });
        ASSERT_TRUE(spinUntil([&] { return got.has_value(); }, 10000));
        EXPECT_TRUE(got->isEmpty());
        EXPECT_TRUE(onMain) << "answered without waking the read queue";
    }
    EXPECT_EQ(bus.timesRun(), busRuns) << "the bus was asked something";

    FakeMprisPlayer newcomer{bus.address(), QStringLiteral("newcomer")};
    ASSERT_TRUE(newcomer.registered());
    EXPECT_TRUE(spinUntil([&] { return readOnce(service).size() == 1; }, 3000)) << "the player's coming was heard";
    QDBusConnection::disconnectFromBus(QStringLiteral("mpris-none"));
}
