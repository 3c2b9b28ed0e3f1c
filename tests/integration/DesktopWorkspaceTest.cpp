// The Linux workspace: names and launch commands from desktop entries in the XDG data folders,
// a running MPRIS player raised instead of a second launch, and no shell between an entry's
// Exec words and the program.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "base/SerialQueue.h"
#include "integration/FakeMprisPlayer.h"
#include "platform/linux/DesktopWorkspace.h"
#include "sources/SystemNowPlaying.h"
#include "support/PrivateBus.h"
#include "support/Wait.h"

using namespace velmora;
using namespace velmora::test;

namespace {
class DesktopWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty());
        QDir(data.path()).mkpath(QStringLiteral("applications/sub"));
        // A launcher that records its arguments, one per line.
        launcher = data.filePath(QStringLiteral("launch.sh"));
        QFile script(launcher);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + data.filePath(QStringLiteral("launched")).toUtf8() + "'\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        entry(QStringLiteral("applications/fooplayer.desktop"),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Foo Player\nIcon=/no/such/icon.png\n"
                             "Exec=%1 \"a b;c\" $HOME `id` %U\n").arg(launcher));
        entry(QStringLiteral("applications/spotify.desktop"),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Spotify\nExec=%1 spotify\n").arg(launcher));
        entry(QStringLiteral("applications/sub/nested.desktop"),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Nested\nExec=true\n"));
    }

    void entry(const QString &path, const QString &text)
    {
        QFile f(data.filePath(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    QByteArray launched() const
    {
        QFile f(data.filePath(QStringLiteral("launched")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    PrivateBus bus;
    QTemporaryDir data;
    QString launcher;
};
} // namespace

TEST_F(DesktopWorkspaceTest, NamesFromDesktopEntries)
{
    DesktopWorkspace ws({data.path()});
    ws.displayName(QStringLiteral("fooplayer")); // starts the scan
    ASSERT_TRUE(spinUntil([&] { return ws.indexed(); }, 10000));
    EXPECT_EQ(ws.displayName(QStringLiteral("fooplayer")), std::optional<QString>("Foo Player"));
    EXPECT_EQ(ws.displayName(QStringLiteral("com.spotify.client")), std::optional<QString>("Spotify")) << "through the alias";
    EXPECT_EQ(ws.displayName(QStringLiteral("sub-nested")), std::optional<QString>("Nested"));
    EXPECT_EQ(ws.displayName(QStringLiteral("com.example.unknown")), std::nullopt);
    EXPECT_TRUE(ws.icon(QStringLiteral("fooplayer")).isNull()) << "a missing icon file";
    EXPECT_EQ(SystemNowPlaying::appName(QStringLiteral("fooplayer"), ws), "Foo Player");
    EXPECT_EQ(SystemNowPlaying::appName(QStringLiteral("com.example.unknown"), ws), "Unknown");
}

TEST_F(DesktopWorkspaceTest, LaunchesWithoutAShell)
{
    DesktopWorkspace ws({data.path()});
    ws.activate(QStringLiteral("fooplayer"));
    ASSERT_TRUE(spinUntil([&] { return !launched().isEmpty(); }, 10000));
    EXPECT_EQ(launched(), "a b;c\n$HOME\n`id`\n") << "words passed as they are, field codes dropped";
}

TEST_F(DesktopWorkspaceTest, RaisesARunningPlayerInsteadOfLaunching)
{
    FakeMprisPlayer player(bus.address()); // its desktop entry is "spotify"
    ASSERT_TRUE(player.registered());
    DesktopWorkspace ws({data.path()});
    ws.activate(QStringLiteral("com.spotify.client"));
    ASSERT_TRUE(spinUntil([&] { return player.calls.contains(QStringLiteral("Raise")); }, 10000));
    SerialQueue::shared("velmora.workspace").waitUntilIdle(); // Raise has been answered: the task ends
    EXPECT_TRUE(launched().isEmpty());
}
