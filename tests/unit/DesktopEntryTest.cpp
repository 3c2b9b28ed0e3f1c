// The launcher's desktop entries: parsing, Exec splitting without a shell, and the real loader
// and launcher on temporary entry files.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/DesktopEntryText.h"
#include "platform/DesktopEntry.h"
#include "support/Wait.h"

using namespace velmora;

TEST(DesktopEntryText, ReadsTheMainGroupOnly)
{
    const auto f = readDesktopEntryFields(QStringLiteral(
        "# comment\n[Desktop Entry]\nType=Application\nName=Media Player\nName[de]=Medienspieler\n"
        "Icon=mpv\nExec=mpv --player-operation-mode=pseudo-gui -- %U\nPath=/tmp\n"
        "[Desktop Action new]\nName=New Window\nExec=other\n"));
    EXPECT_EQ(f.name, QStringLiteral("Media Player"));
    EXPECT_EQ(f.icon, QStringLiteral("mpv"));
    EXPECT_EQ(f.exec, QStringLiteral("mpv --player-operation-mode=pseudo-gui -- %U"));
    EXPECT_EQ(f.workDir, QStringLiteral("/tmp"));
}

TEST(DesktopEntryText, ExecBecomesArgumentsWithoutShellOrFieldCodes)
{
    struct Row {
        const char *name;
        const char *exec;
        QStringList args;
    } rows[] = {
        {"plain", "vlc --started-from-file %U", {"vlc", "--started-from-file"}},
        {"file codes dropped", "gimp %f %F %u", {"gimp"}},
        {"quoted argument keeps blanks", R"("/opt/My App/run" --x)", {"/opt/My App/run", "--x"}},
        {"escapes inside quotes", R"(sh -c "echo \"\$HOME\"")", {"sh", "-c", "echo \"$HOME\""}},
        {"shell syntax stays literal", "app ; rm -rf ~", {"app", ";", "rm", "-rf", "~"}},
        {"percent sign", "printf 100%%", {"printf", "100%"}},
        {"icon, name and path codes", "app %i %c %k", {"app", "--icon", "icon-name", "Name", "/e.desktop"}},
        {"unterminated quote refused", R"(app "oops)", {}},
        {"empty", "", {}},
    };
    for (const Row &r : rows) {
        DesktopEntryFields f;
        f.exec = QString::fromUtf8(r.exec);
        f.icon = QStringLiteral("icon-name");
        f.name = QStringLiteral("Name");
        EXPECT_EQ(desktopExecArguments(f, QStringLiteral("/e.desktop")), r.args) << r.name;
    }
}

TEST(DesktopEntryText, FallbackNames)
{
    EXPECT_EQ(desktopEntryFallbackName(QStringLiteral("/usr/share/applications/org.videolan.vlc.desktop")), QStringLiteral("org.videolan.vlc"));
    EXPECT_EQ(desktopEntryFallbackName(QStringLiteral("/Applications/Safari.app")), QStringLiteral("Safari"));
}

TEST(DesktopEntry, LoadsNameAndIconThenLaunchesWithoutAShell)
{
    QTemporaryDir dir;
    const QString icon = dir.filePath(QStringLiteral("icon.png"));
    QImage(64, 32, QImage::Format_ARGB32).save(icon);
    const QString marker = dir.filePath(QStringLiteral("started; not-a-command"));
    const QString entry = dir.filePath(QStringLiteral("tool.desktop"));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Tool\nIcon=%1\nExec=touch \"%2\" %U\n").arg(icon, marker).toUtf8());
    file.close();

    std::optional<DesktopEntry::Info> info;
    DesktopEntry::load(entry, [&](const DesktopEntry::Info &i) { info = i; });
    ASSERT_TRUE(test::spinUntil([&] { return info.has_value(); }));
    EXPECT_EQ(info->name, QStringLiteral("Tool"));
    EXPECT_EQ(info->icon.size(), QSize(30, 15)); // fitted into 30 x 30

    std::optional<DesktopEntry::Info> missing;
    DesktopEntry::load(dir.filePath(QStringLiteral("gone.desktop")), [&](const DesktopEntry::Info &i) { missing = i; });
    ASSERT_TRUE(test::spinUntil([&] { return missing.has_value(); }));
    EXPECT_EQ(missing->name, QStringLiteral("gone"));
    EXPECT_TRUE(missing->icon.isNull());

    DesktopEntry::launch(entry);
    EXPECT_TRUE(test::spinUntil([&] { return QFile::exists(marker); }));
}
