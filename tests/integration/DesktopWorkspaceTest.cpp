// The Linux workspace: names and launch commands from desktop entries in the XDG data folders,
// a running MPRIS player raised instead of a second launch, and no shell between an entry's
// Exec words and the program.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "base/SerialQueue.h"
#include "support/FakeMprisPlayer.h"
#include "platform/linux/DesktopWorkspace.h"
#include "platform/linux/IconTheme.h"
#include "sources/SystemNowPlaying.h"
#include "support/PrivateBus.h"
#include "support/Wait.h"

using namespace velmora;
using namespace velmora::test;

namespace {
// Points DesktopWorkspace at a temporary data folder with handmade desktop entries and checks the
// names, launches, raised players and icons that come out. Most entries run a script that writes
// its arguments to a file in that folder, so launched() shows whether and how a program was
// started. Scans, launches and icon reads finish after the call that sets them off, so the tests
// wait with spinUntil before they compare. Each test gets a bus and a folder of its own.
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
        // "$@" in quotes keeps every argument whole, so a word with spaces still fills one line
        // and the count of lines is the count of arguments.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + data.filePath(QStringLiteral("launched")).toUtf8() + "'\n");
        // Closing writes the text out before anything can run the script.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The Exec line holds what a shell would change: a quoted word with a space and a
        // semicolon, a variable and backquotes. The icon path points to no file, for the check of
        // a missing icon.
        entry(QStringLiteral("applications/fooplayer.desktop"),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Foo Player\nIcon=/no/such/icon.png\n"
                             "Exec=%1 \"a b;c\" $HOME `id` %U\n").arg(launcher));
        entry(QStringLiteral("applications/spotify.desktop"),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Spotify\nExec=%1 spotify\n").arg(launcher));
        // Lies one folder down, so its id is made from the path below applications with a dash for
        // the slash: sub/nested.desktop becomes sub-nested.
        entry(QStringLiteral("applications/sub/nested.desktop"),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Nested\nExec=true\n"));
    }

    // The path is relative to the data folder, and its parent must exist already, since opening a
    // file creates no folders.
    void entry(const QString &path, const QString &text)
    {
        QFile f(data.filePath(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    // Empty as long as the script has not written its file, which the tests take as "nothing
    // launched so far".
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
    // No entry has this id, so the name comes from its last part with a capital letter:
    // com.example.unknown gives Unknown.
    EXPECT_EQ(SystemNowPlaying::appName(QStringLiteral("com.example.unknown"), ws), "Unknown");
}

// Activates without a lookup beforehand, so activate has to find the entry by itself.
TEST_F(DesktopWorkspaceTest, LaunchesWithoutAShell)
{
    DesktopWorkspace ws({data.path()});
    ws.activate(QStringLiteral("fooplayer"));
    ASSERT_TRUE(spinUntil([&] { return !launched().isEmpty(); }, 10000));
    // The quotes around "a b;c" are removed but the word stays one argument, and %U adds none
    // because there is nothing to open. That makes three lines.
    EXPECT_EQ(launched(), "a b;c\n$HOME\n`id`\n") << "words passed as they are, field codes dropped";
}

// The id reaches the spotify entry through its alias, and that entry's Exec would write the
// launched file. The empty file at the end therefore shows that raising took the place of
// launching.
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

namespace {
// Writes a square, plain red picture and creates the folders above it, so a test can lay out a
// theme by its paths alone.
void writePng(const QString &path, int size)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path, "PNG"));
}
} // namespace

// Icons follow the theme, its parents, hicolor and pixmaps/, the nearest size winning; they are
// read on the workspace queue, never by the caller, and the store keeps misses but stays bounded.
TEST_F(DesktopWorkspaceTest, IconsComeFromTheThemeOffTheCallersThread)
{
    const QString icons = data.filePath(QStringLiteral("icons"));
    QDir().mkpath(icons + QStringLiteral("/Velvet"));
    QFile index(icons + QStringLiteral("/Velvet/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // scalable/apps is listed but never created, so the lookup must get past a folder that is not
    // there.
    index.write("[Icon Theme]\nName=Velvet\nInherits=hicolor\nDirectories=64x64/apps,scalable/apps\n\n"
                "[64x64/apps]\nSize=64\nType=Fixed\n\n[scalable/apps]\nSize=48\nMinSize=16\nMaxSize=96\nType=Scalable\n");
    index.close();
    writePng(icons + QStringLiteral("/Velvet/64x64/apps/themed.png"), 64);
    // hicolor gets no index.theme here, so its icons must be found without one.
    writePng(icons + QStringLiteral("/hicolor/48x48/apps/foo.png"), 48);
    writePng(icons + QStringLiteral("/hicolor/256x256/apps/foo.png"), 256);
    writePng(data.filePath(QStringLiteral("pixmaps/pix.png")), 32);
    const QStringList dirs{data.path()};

    // Velvet has only the 64 px picture, which is taken for 128 since nothing nearer exists.
    EXPECT_EQ(IconTheme::find(QStringLiteral("themed"), 128, dirs, QStringLiteral("Velvet")), icons + QStringLiteral("/Velvet/64x64/apps/themed.png"));
    EXPECT_EQ(IconTheme::find(QStringLiteral("foo"), 48, dirs, QStringLiteral("Velvet")), icons + QStringLiteral("/hicolor/48x48/apps/foo.png"));
    // 256 is 56 away from 200 while 48 is 152 away, so the larger file wins.
    EXPECT_EQ(IconTheme::find(QStringLiteral("foo"), 200, dirs, QStringLiteral("Velvet")), icons + QStringLiteral("/hicolor/256x256/apps/foo.png"));
    EXPECT_EQ(IconTheme::find(QStringLiteral("pix"), 128, dirs, QStringLiteral("Velvet")), data.filePath(QStringLiteral("pixmaps/pix.png")));
    EXPECT_EQ(IconTheme::find(QStringLiteral("none"), 128, dirs, QStringLiteral("Velvet")), QString());
    EXPECT_EQ(IconTheme::find(QStringLiteral("../x"), 128, dirs), QString()) << "a relative path is no icon name";
    // A picture larger than asked for is scaled down, here from 256 to 128.
    EXPECT_EQ(IconTheme::load(icons + QStringLiteral("/hicolor/256x256/apps/foo.png"), 128).size(), QSize(128, 128));

    // Written before the workspace exists, so its first scan already finds the entry.
    entry(QStringLiteral("applications/iconic.desktop"),
          QStringLiteral("[Desktop Entry]\nType=Application\nName=Iconic\nIcon=foo\nExec=true\n"));
    DesktopWorkspace ws({data.path()});
    ws.displayName(QStringLiteral("iconic")); // starts the scan
    ASSERT_TRUE(spinUntil([&] { return ws.indexed(); }, 10000));
    EXPECT_TRUE(ws.icon(QStringLiteral("iconic")).isNull()) << "nothing is read on the caller's thread";
    EXPECT_TRUE(ws.iconLoading(QStringLiteral("iconic")));
    ASSERT_TRUE(spinUntil([&] { return !ws.icon(QStringLiteral("iconic")).isNull(); }, 10000));
    // 48 is 80 away from 128 and 256 is 128 away, so the small file is chosen and keeps its own
    // size.
    EXPECT_EQ(ws.icon(QStringLiteral("iconic")).size(), QSize(48, 48)) << "the nearest size to 128 px, not enlarged";

    // Every name is new, so with iconic more names are asked for than the store may hold, and it
    // has to be emptied on the way. The misses that follow the emptying remain, which is why at
    // least 10 are expected.
    for (int i = 0; i < DesktopWorkspace::iconLimit + 10; ++i)
        EXPECT_TRUE(ws.icon(QStringLiteral("org.example.missing%1").arg(i)).isNull());
    EXPECT_LE(ws.iconCount(), DesktopWorkspace::iconLimit) << "misses are stored, but the store is emptied when full";
    EXPECT_GE(ws.iconCount(), 10);
}
