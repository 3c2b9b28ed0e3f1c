// Spotify read for real over MPRIS: its reader over the MPRIS players' service against a fake
// Spotify service on a private bus started by the test.
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>

#include "FakeSpotifyService.h"
#include "base/SerialQueue.h"
#include "platform/linux/QtMprisService.h"
#include "sources/MprisPlayers.h"
#include "sources/linux/MprisSpotify.h"
#include "support/PrivateBus.h"
#include "support/Wait.h"

using namespace velmora;

namespace {
// Sets a track and a playback state on a fake Spotify service, then checks what MprisSpotify reads
// from it and which calls arrive there. Reads answer through a callback, which fetched waits for;
// commands run on the queue "velmora.mpris.commands", which has to be idle before the fake's calls
// are compared. Tests that change the state between reads use freshlyRead, so that no earlier read
// can answer. Each service gets a named bus connection of its own, and TearDown closes them all by
// name.
class SpotifyMprisTest : public ::testing::Test {
protected:
    // The fake is made but not started, so a test can begin with Spotify not running.
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        service = newService();
        reader = std::make_unique<MprisSpotify>(service);
        spotify = std::make_unique<test::FakeSpotifyService>(bus.address());
    }

    void TearDown() override
    {
        // Queued work may still use the reader or the service, so it finishes before they go; the
        // connections are closed last, after everything that talks over them.
        SerialQueue::waitUntilSharedIdle();
        reader.reset();
        service.reset();
        spotify.reset();
        for (const QString &name : clientNames)
            QDBusConnection::disconnectFromBus(name);
    }

    // The players' service on a connection of its own, its last read forgotten.
    std::shared_ptr<QtMprisService> newService()
    {
        // Counts across all tests of the process: QtDBus hands back the existing connection for a
        // name in use, which could be one to another test's bus.
        static std::atomic<int> counter{0};
        clientNames << QStringLiteral("velmora-test-client-%1").arg(++counter);
        return std::make_shared<QtMprisService>(QDBusConnection::connectToBus(bus.address(), clientNames.last()),
                                                QStringList{data.path()});
    }

    // The name reaches the service some time after start() returns, so reads are repeated until it
    // shows. A failed assertion leaves only this helper, not the test that called it.
    void startSpotify()
    {
        ASSERT_TRUE(spotify->start());
        ASSERT_TRUE(test::spinUntil([&] { return fetched(*reader) != PlayerState::notRunning(); }, 10000))
            << "the player appeared";
    }

    // Works whether the callback comes at once or later. If none comes, the failure is recorded
    // and notRunning stands in as the value.
    static PlayerState fetched(MprisSpotify &from)
    {
        std::optional<PlayerState> got;
        from.fetch([&](PlayerState s) { got = s; });
        EXPECT_TRUE(test::spinUntil([&] { return got.has_value(); }));
        return got.value_or(PlayerState::notRunning());
    }

    // What a reader with no earlier read sees now.
    PlayerState freshlyRead()
    {
        MprisSpotify fresh(newService());
        return fetched(fresh);
    }

    // Gives every call since the fake was made, not only the new ones.
    QStringList callsAfterCommands()
    {
        SerialQueue::shared("velmora.mpris.commands").waitUntilIdle();
        return spotify->calls();
    }

    test::PrivateBus bus;
    QTemporaryDir data; // no desktop entries
    QStringList clientNames;
    std::shared_ptr<QtMprisService> service;
    std::unique_ptr<MprisSpotify> reader;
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
    // Both forms must end as the same id: the last part of "/com/spotify/track/4uLU6hMC" is put
    // behind "spotify:track:". Times arrive in microseconds, so 215000000 is read as 215 and
    // 61500000 as 61.5.
    startSpotify();
    for (const Row &row : rows) {
        spotify->setTrack(row.reportedID, QStringLiteral("Song"), {QStringLiteral("Singer")}, QStringLiteral("Album"),
                          215000000, QStringLiteral("https://i.scdn.co/image/ab67"));
        spotify->setPlayback(QStringLiteral("Playing"), 61500000);
        const PlayerState state = freshlyRead();
        ASSERT_TRUE(state.isTrack()) << row.name;
        // The whole track is compared, so fields not set here must have kept their defaults.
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

    // The track of the last row stays loaded; only state and position change.
    spotify->setPlayback(QStringLiteral("Paused"), 1000000);
    const PlayerState paused = freshlyRead();
    ASSERT_TRUE(paused.isTrack());
    EXPECT_FALSE(paused.track().isPlaying);
    EXPECT_DOUBLE_EQ(paused.track().position, 1);
}

TEST_F(SpotifyMprisTest, NothingLoadedReadsAsNothingPlaying)
{
    startSpotify();
    // A running player without a track is told apart from one that is not running.
    EXPECT_EQ(fetched(*reader), PlayerState::nothingPlaying());
}

TEST_F(SpotifyMprisTest, CommandsReachTheService)
{
    startSpotify();
    spotify->setTrack(QVariant::fromValue(QDBusObjectPath(QStringLiteral("/com/spotify/track/abc"))), QStringLiteral("Song"),
                      {QStringLiteral("Singer")}, {}, 215000000, {});
    reader->playPause();
    reader->next();
    reader->previous();
    reader->seek(61.9);
    // The order counts too. The target is cut to whole seconds before it is turned into
    // microseconds: 61.9 gives 61000000.
    EXPECT_EQ(callsAfterCommands(), (QStringList{"PlayPause", "Next", "Previous", "SetPosition /com/spotify/track/abc 61000000"}));

    // An old client reports a text id; SetPosition still names the track by its object path.
    spotify->setTrack(QStringLiteral("spotify:track:xyz"), QStringLiteral("Other"), {}, {}, 100000000, {});
    // No fetch comes between the new track and this seek, so the id of the last fetched track
    // would be the wrong one.
    reader->seek(5);
    // The four earlier calls are still in the list, so this one is at index 4; value() gives an
    // empty text if it never came.
    EXPECT_EQ(callsAfterCommands().value(4), QStringLiteral("SetPosition /com/spotify/track/xyz 5000000"));
}

TEST_F(SpotifyMprisTest, RunningFollowsTheBusName)
{
    EXPECT_EQ(fetched(*reader), PlayerState::notRunning());
    reader->playPause();
    // The command has to be dealt with before Spotify starts, or it could still reach the new
    // service.
    SerialQueue::shared("velmora.mpris.commands").waitUntilIdle();

    startSpotify();
    EXPECT_TRUE(spotify->calls().isEmpty()) << "a command while Spotify was not running is dropped";

    // Spotify quits: the next reads find it gone, and commands are dropped again.
    spotify->stop();
    // The loss of the name is noticed a little later, so the command waits until a read has seen
    // it.
    EXPECT_TRUE(test::spinUntil([&] { return fetched(*reader) == PlayerState::notRunning(); }, 10000));
    reader->next();
    EXPECT_TRUE(callsAfterCommands().isEmpty());
}

TEST_F(SpotifyMprisTest, SpotifyIsNotListedAmongTheSystemsPlayers)
{
    // Set before the start, so the first look already finds a playing track, which only being
    // Spotify keeps off the list.
    spotify->setTrack(QStringLiteral("spotify:track:abc"), QStringLiteral("Song"), {QStringLiteral("Singer")}, {}, 100000000, {});
    spotify->setPlayback(QStringLiteral("Playing"), 0);
    startSpotify();
    MprisPlayers players(service);
    bool read = false;
    players.read([&] { read = true; });
    ASSERT_TRUE(test::spinUntil([&] { return read; }));
    EXPECT_TRUE(players.players().isEmpty()) << "Spotify is a source of its own";
    // The same service still serves the Spotify reader.
    EXPECT_TRUE(fetched(*reader).isTrack());
}

TEST_F(SpotifyMprisTest, OpenRaisesARunningSpotify)
{
    startSpotify();
    reader->open();
    EXPECT_EQ(callsAfterCommands(), QStringList{QStringLiteral("Raise")});
}

TEST_F(SpotifyMprisTest, OpenStartsTheInstalledDesktopEntry)
{
    // Hides the fixture's directory of the same name, which stays empty.
    QTemporaryDir data;
    const QString marker = data.filePath(QStringLiteral("started"));
    const QString program = data.filePath(QStringLiteral("fake-spotify"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Writes the number of arguments under another name and then renames it, so the marker is
    // complete as soon as it exists.
    script.write("#!/bin/sh\necho \"$#\" > '" + marker.toUtf8() + ".new' && mv '" + marker.toUtf8() + ".new' '" + marker.toUtf8() + "'\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("applications")));
    QFile entry(data.filePath(QStringLiteral("applications/spotify.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Spotify\nExec=" + program.toUtf8() + " %U\n");
    entry.close();

    // A variable that is set but empty differs from one that is not set, so both facts are kept
    // for putting it back.
    const bool hadHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray previousHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    reader->open(); // no player seen: the desktop entry
    // The entry is looked up on this queue; putting the variable back earlier could send the
    // look-up to the user's own entries.
    SerialQueue::shared("velmora.spotify").waitUntilIdle();
    if (hadHome)
        qputenv("XDG_DATA_HOME", previousHome);
    else
        qunsetenv("XDG_DATA_HOME");

    ASSERT_TRUE(test::spinUntil([&] { return QFile::exists(marker); }));
    QFile started(marker);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    // Handing on the "%U" of the Exec line would have given 1.
    EXPECT_EQ(started.readAll().trimmed(), QByteArray("0")) << "field codes are not passed on";
}
