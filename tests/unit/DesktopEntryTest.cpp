// Desktop entries: parsing, Exec splitting without a shell, the XDG data folders, and the real
// loader and launcher on temporary entry files.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/DesktopEntryText.h"
#include "platform/linux/DesktopEntry.h"
#include "support/Wait.h"

using namespace velmora;

// Checks desktop entries at two levels. The text functions work on strings held in the tests:
// readDesktopEntryFields turns an entry into fields, and desktopExecArguments turns those fields
// into an argument list. DesktopEntry then works on real environment variables, files and
// processes. Its results may arrive later, so those tests wait for a callback or for a file that
// the launched command creates.
TEST(DesktopEntryText, ReadsTheMainGroupOnly)
{
    // Name[de] and the second group's Name and Exec come after the wanted keys, so taking the last
    // value seen would fail. The file text holds Media\sPlayer, where \s is a blank.
    const auto f = readDesktopEntryFields(QStringLiteral(
        "# comment\n[Desktop Entry]\nType=Application\nName=Media\\sPlayer\nName[de]=Medienspieler\n"
        "Icon=mpv\nExec=mpv --player-operation-mode=pseudo-gui -- %U\nPath=/tmp\n"
        "[Desktop Action new]\nName=New Window\nExec=other\n"));
    EXPECT_EQ(f.name, QStringLiteral("Media Player"));
    EXPECT_EQ(f.icon, QStringLiteral("mpv"));
    EXPECT_EQ(f.exec, QStringLiteral("mpv --player-operation-mode=pseudo-gui -- %U"));
    EXPECT_EQ(f.workDir, QStringLiteral("/tmp"));
    EXPECT_TRUE(f.isApplication());
    // %U is dropped for want of files, while -- stays as an ordinary argument.
    EXPECT_EQ(desktopExecArguments(f, {}), (QStringList{"mpv", "--player-operation-mode=pseudo-gui", "--"}));
}

TEST(DesktopEntryText, OnlyVisibleApplicationsCount)
{
    const std::pair<const char *, bool> rows[] = {
        {"[Desktop Entry]\nType=Application\nName=X\nHidden=false\n", true},
        {"[Desktop Entry]\nType=Application\nName=X\nHidden=true\n", false},
        {"[Desktop Entry]\nType=Link\nName=X\n", false},
        {"Name=X\nType=Application\n", false}, // no [Desktop Entry] group
    };
    for (auto &[text, application] : rows)
        EXPECT_EQ(readDesktopEntryFields(QString::fromLatin1(text)).isApplication(), application) << text;
}

TEST(DesktopEntryText, ExecBecomesArgumentsWithoutShellOrFieldCodes)
{
    struct Row {
        const char *name;
        const char *exec;
        // An empty list is the answer both for an empty Exec and for one refused because its quote
        // never closes.
        QStringList args;
    } rows[] = {
        {"plain", "vlc --started-from-file %U", {"vlc", "--started-from-file"}},
        {"file codes dropped", "gimp %f %F %u", {"gimp"}},
        {"quoted argument keeps blanks", R"("/opt/My App/run" --x)", {"/opt/My App/run", "--x"}},
        {"escapes inside quotes", R"(sh -c "echo \"\$HOME\"")", {"sh", "-c", "echo \"$HOME\""}},
        {"escaped quotes beside a dollar", R"(sh -c "echo \"hi\" \$HOME")", {"sh", "-c", "echo \"hi\" $HOME"}},
        {"other backslashes inside quotes stay", R"(app "a\b \\ \`")", {"app", "a\\b \\ `"}},
        {"empty quoted argument", R"(app "" end)", {"app", "", "end"}},
        {"shell syntax stays literal", "app ; rm -rf ~", {"app", ";", "rm", "-rf", "~"}},
        {"shell syntax glued to words", "app; rm -rf ~ `x`", {"app;", "rm", "-rf", "~", "`x`"}},
        {"percent sign", "printf 100%%", {"printf", "100%"}},
        {"percent sign beside a dropped code", "app 100%% %f", {"app", "100%"}},
        {"icon, name and path codes", "app %i %c %k", {"app", "--icon", "icon-name", "Name", "/e.desktop"}},
        {"codes inside quotes stay", R"(app "%U" --name=%c)", {"app", "%U", "--name=Name"}},
        {"unterminated quote refused", R"(app "oops)", {}},
        {"empty", "", {}},
    };
    for (const Row &r : rows) {
        DesktopEntryFields f;
        // Set directly, past readDesktopEntryFields, so the file format's own escapes such as \s
        // play no part in these rows.
        f.exec = QString::fromUtf8(r.exec);
        f.icon = QStringLiteral("icon-name");
        f.name = QStringLiteral("Name");
        EXPECT_EQ(desktopExecArguments(f, QStringLiteral("/e.desktop")), r.args) << r.name;
    }
    // Without an icon %i disappears whole, leaving neither a lone --icon nor an empty argument.
    DesktopEntryFields noIcon;
    noIcon.exec = QStringLiteral("app %i --x");
    EXPECT_EQ(desktopExecArguments(noIcon, {}), (QStringList{"app", "--x"})) << "%i without an icon";
}

TEST(DesktopEntryText, FallbackNames)
{
    // Only the final suffix goes; the other dots belong to the name.
    EXPECT_EQ(desktopEntryFallbackName(QStringLiteral("/usr/share/applications/org.videolan.vlc.desktop")), QStringLiteral("org.videolan.vlc"));
    EXPECT_EQ(desktopEntryFallbackName(QStringLiteral("/Applications/Safari.app")), QStringLiteral("Safari"));
}

TEST(DesktopEntry, DataFoldersFollowTheXdgVariables)
{
    const QByteArray home = qgetenv("XDG_DATA_HOME"), system = qgetenv("XDG_DATA_DIRS");
    // qgetenv returns an empty array both for an unset variable and for an empty one, so whether
    // each was set is kept separately.
    const bool hadHome = qEnvironmentVariableIsSet("XDG_DATA_HOME"), hadSystem = qEnvironmentVariableIsSet("XDG_DATA_DIRS");
    const QString defaultHome = QDir::homePath() + QStringLiteral("/.local/share");

    qputenv("XDG_DATA_HOME", "/data/home");
    // The empty item between the two colons is skipped, and the home folder comes first.
    qputenv("XDG_DATA_DIRS", "/data/a::/data/b");
    EXPECT_EQ(DesktopEntry::dataDirs(), (QStringList{"/data/home", "/data/a", "/data/b"}));
    qputenv("XDG_DATA_HOME", "");
    qputenv("XDG_DATA_DIRS", "");
    EXPECT_EQ(DesktopEntry::dataDirs(), (QStringList{defaultHome, "/usr/local/share", "/usr/share"})) << "empty means unset";

    // The environment belongs to the whole process, so later tests would see these values. The
    // checks above are EXPECT, not ASSERT, so a mismatch still reaches this restore.
    hadHome ? void(qputenv("XDG_DATA_HOME", home)) : void(qunsetenv("XDG_DATA_HOME"));
    hadSystem ? void(qputenv("XDG_DATA_DIRS", system)) : void(qunsetenv("XDG_DATA_DIRS"));
}

TEST(DesktopEntry, LoadsNameAndIconThenLaunchesWithoutAShell)
{
    QTemporaryDir dir;
    const QString icon = dir.filePath(QStringLiteral("icon.png"));
    QImage(64, 32, QImage::Format_ARGB32).save(icon);
    // The blank and the semicolon show whether the quoted argument reaches touch in one piece.
    const QString marker = dir.filePath(QStringLiteral("started; not-a-command"));
    // Has to exist before the launch, as the entry names it as the folder to start in.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("work")));
    const QString entry = dir.filePath(QStringLiteral("tool.desktop"));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // arg() fills only the numbered places, so %U stays in the entry for the launcher to drop.
    file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Tool\nIcon=%1\nPath=%2\n"
                              "Exec=touch \"%3\" in-work-folder %U\n")
                   .arg(icon, dir.filePath(QStringLiteral("work")), marker)
                   .toUtf8());
    // Closing writes out the buffered text before load() reads the file.
    file.close();

    std::optional<DesktopEntry::Info> info;
    DesktopEntry::load(entry, [&](const DesktopEntry::Info &i) { info = i; });
    ASSERT_TRUE(test::spinUntil([&] { return info.has_value(); }));
    EXPECT_EQ(info->name, QStringLiteral("Tool"));
    // 64 x 32 scaled by 30/64 gives 30 x 15.
    EXPECT_EQ(info->icon.size(), QSize(30, 15)); // fitted into 30 x 30

    std::optional<DesktopEntry::Info> missing;
    // A missing file still gets its callback, with the name taken from the file name and a null
    // icon.
    DesktopEntry::load(dir.filePath(QStringLiteral("gone.desktop")), [&](const DesktopEntry::Info &i) { missing = i; });
    ASSERT_TRUE(test::spinUntil([&] { return missing.has_value(); }));
    EXPECT_EQ(missing->name, QStringLiteral("gone"));
    EXPECT_TRUE(missing->icon.isNull());

    // The two files touch creates are the evidence: the first by its full path, the second by a
    // relative name that depends on the working folder.
    DesktopEntry::launch(entry);
    EXPECT_TRUE(test::spinUntil([&] { return QFile::exists(marker); }));
    EXPECT_TRUE(test::spinUntil([&] { return QFile::exists(dir.filePath(QStringLiteral("work/in-work-folder"))); }))
        << "started in the entry's Path= folder";
}
