// Spotify read for real over MPRIS: the bridge and its Linux transport against a fake Spotify
// service on a private bus started by the test.
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>

#include "FakeSpotifyService.h"
#include "platform/linux/MprisSpotifyTransport.h"
#include "sources/SpotifyBridge.h"
#include "support/LogCapture.h"
#include "support/PrivateBus.h"
#include "support/Wait.h"

using namespace velmora;

namespace {
class SpotifyMprisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        static std::atomic<int> counter{0};
        clientName = QStringLiteral("velmora-test-client-%1").arg(++counter);
        transport = MprisSpotifyTransport::create(QDBusConnection::connectToBus(bus.address(), clientName));
        bridge = std::make_unique<SpotifyBridge>(transport);
        spotify = std::make_unique<test::FakeSpotifyService>(bus.address());
    }

    void TearDown() override
    {
        OSA::queue().waitUntilIdle();
        bridge.reset();
        transport.reset();
        spotify.reset();
        QDBusConnection::disconnectFromBus(clientName);
    }

    void startSpotify()
    {
        ASSERT_TRUE(spotify->start());
        ASSERT_TRUE(test::spinUntil([&] { return bridge->isRunning(); })) << "the bus name appeared";
    }

    PlayerState fetched()
    {
        std::optional<PlayerState> got;
        bridge->fetch([&](PlayerState s) { got = s; });
        EXPECT_TRUE(test::spinUntil([&] { return got.has_value(); }));
        return got.value_or(PlayerState::notRunning());
    }

    test::PrivateBus bus;
    QString clientName;
    std::shared_ptr<MprisSpotifyTransport> transport;
    std::unique_ptr<SpotifyBridge> bridge;
    std::unique_ptr<test::FakeSpotifyService> spotify;
};
} // namespace

TEST_F(SpotifyMprisTest, ReadsTheTrackInBothIdForms)
{
    struct Row { const char *name; QVariant reportedID; };
    const Row rows[] = {
        {"new client: object path", QVariant::fromValue(QDBusObjectPath(QStringLiteral("/com/spotify/track/4uLU6hMC")))},
        {"old client: text", QStringLiteral("spotify:track:4uLU6hMC")},
    };
    startSpotify();
    for (const Row &row : rows) {
        spotify->setTrack(row.reportedID, QStringLiteral("Song"), {QStringLiteral("Singer")}, QStringLiteral("Album"),
                          215000000, QStringLiteral("https://i.scdn.co/image/ab67"));
        spotify->setPlayback(QStringLiteral("Playing"), 61500000);
        const PlayerState state = fetched();
        ASSERT_TRUE(state.isTrack()) << row.name;
        Track expected;
        expected.source = MediaSource::spotify;
        expected.id = QStringLiteral("spotify:track:4uLU6hMC");
        expected.name = QStringLiteral("Song");
        expected.artist = QStringLiteral("Singer");
        expected.album = QStringLiteral("Album");
        expected.artworkURLs = {QUrl(QStringLiteral("https://i.scdn.co/image/ab67"))};
        expected.duration = 215;
        expected.position = 61.5;
        expected.isPlaying = true;
        EXPECT_EQ(state.track(), expected) << row.name;
    }

    spotify->setPlayback(QStringLiteral("Paused"), 1000000);
    const PlayerState paused = bridge->readState();
    ASSERT_TRUE(paused.isTrack());
    EXPECT_FALSE(paused.track().isPlaying);
    EXPECT_DOUBLE_EQ(paused.track().position, 1);
}

TEST_F(SpotifyMprisTest, NothingLoadedReadsAsNothingPlaying)
{
    startSpotify();
    EXPECT_EQ(fetched(), PlayerState::nothingPlaying());
}

TEST_F(SpotifyMprisTest, CommandsReachTheService)
{
    startSpotify();
    spotify->setTrack(QVariant::fromValue(QDBusObjectPath(QStringLiteral("/com/spotify/track/abc"))), QStringLiteral("Song"),
                      {QStringLiteral("Singer")}, {}, 215000000, {});
    bridge->playPause();
    bridge->next();
    bridge->previous();
    bridge->seek(61.9);
    OSA::queue().waitUntilIdle();
    EXPECT_EQ(spotify->calls(), (QStringList{"PlayPause", "Next", "Previous", "SetPosition /com/spotify/track/abc 61000000"}));

    // An old client reports a text id; SetPosition still names the track by its object path.
    spotify->setTrack(QStringLiteral("spotify:track:xyz"), QStringLiteral("Other"), {}, {}, 100000000, {});
    bridge->seek(5);
    OSA::queue().waitUntilIdle();
    EXPECT_EQ(spotify->calls().value(4), QStringLiteral("SetPosition /com/spotify/track/xyz 5000000"));
}

TEST_F(SpotifyMprisTest, RunningFollowsTheBusName)
{
    EXPECT_FALSE(bridge->isRunning());
    EXPECT_EQ(fetched(), PlayerState::notRunning());
    bridge->playPause();
    OSA::queue().waitUntilIdle();

    startSpotify();
    EXPECT_TRUE(spotify->calls().isEmpty()) << "a command while Spotify was not running is dropped";

    // Spotify quits between the running check and the read: logged, then read as not running.
    spotify->stop();
    test::LogCapture log;
    EXPECT_EQ(bridge->readState(), PlayerState::notRunning());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith(QStringLiteral("Spotify read failed: [\"error\": \"org.freedesktop.DBus.Error.")))
        << log.lines()[0].toStdString();
    EXPECT_TRUE(test::spinUntil([&] { return !bridge->isRunning(); }));
}

TEST_F(SpotifyMprisTest, OpenRaisesARunningSpotify)
{
    startSpotify();
    OSA::queue().async([t = transport] { t->open(); });
    OSA::queue().waitUntilIdle();
    EXPECT_EQ(spotify->calls(), QStringList{QStringLiteral("Raise")});
}

TEST_F(SpotifyMprisTest, OpenStartsTheInstalledDesktopEntry)
{
    QTemporaryDir data;
    const QString marker = data.filePath(QStringLiteral("started"));
    const QString program = data.filePath(QStringLiteral("fake-spotify"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho \"$#\" > '" + marker.toUtf8() + ".new' && mv '" + marker.toUtf8() + ".new' '" + marker.toUtf8() + "'\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("applications")));
    QFile entry(data.filePath(QStringLiteral("applications/spotify.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Spotify\nExec=" + program.toUtf8() + " %U\n");
    entry.close();

    const bool hadHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray previousHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    OSA::queue().async([t = transport] { t->open(); });
    OSA::queue().waitUntilIdle();
    if (hadHome)
        qputenv("XDG_DATA_HOME", previousHome);
    else
        qunsetenv("XDG_DATA_HOME");

    ASSERT_TRUE(test::spinUntil([&] { return QFile::exists(marker); }));
    QFile started(marker);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll().trimmed(), QByteArray("0")) << "field codes are not passed on";
}
