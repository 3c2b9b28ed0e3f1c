// Launch at Login on a temporary autostart folder: switching on writes an entry that
// desktop-file-validate accepts and whose Exec names the built velmora; off removes it; an entry
// hidden by the user reads as off; and an unwritable folder makes the settings window show its
// alert and put the switch back.
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "controller/SettingsWindowController.h"
#include "core/DesktopEntryText.h"
#include "platform/linux/XdgLoginItem.h"
#include "support/ScratchSettings.h"
#include "support/Wait.h"
#include "views/settings/SettingsWindow.h"

using namespace velmora;
using velmora::test::spinUntil;

namespace {
// Switches XdgLoginItem on and off in throwaway folders and checks the result from outside as well
// as through its own answers. builtVelmora gives the program path that goes into an entry and is
// later compared with it; readAll gives the entry's text for parsing or editing. Two tests call
// applyNow and isEnabledNow directly and look at the file straight after. The last hands its item
// to a SettingsWindowController and must spin the event loop until the window catches up.
QString builtVelmora()
{
    // Needs VELMORA_BUILD_DIR: when it is unset the path comes out as /bin/velmora, which is not
    // the build under test.
    return QFileInfo(qEnvironmentVariable("VELMORA_BUILD_DIR") + QStringLiteral("/bin/velmora")).absoluteFilePath();
}

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

TEST(LoginItem, OnWritesAValidEntryForThisBuildAndOffRemovesIt)
{
    QTemporaryDir config;
    const QString folder = config.filePath(QStringLiteral("autostart"));
    const XdgLoginItem item(builtVelmora(), folder);
    EXPECT_FALSE(item.isEnabledNow());

    ASSERT_EQ(item.applyNow(true), std::nullopt);
    ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/velmora.desktop")));
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), {item.entryPath()});
    ASSERT_TRUE(validate.waitForFinished(10000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
    // The message after the exit code check is evaluated only when that check fails, so on success
    // the output is still unread here.
    EXPECT_TRUE(validate.readAll().trimmed().isEmpty()) << "no hints either";

    const DesktopEntryFields fields = readDesktopEntryFields(readAll(item.entryPath()));
    const QStringList exec = desktopExecArguments(fields, item.entryPath());
    ASSERT_EQ(exec.size(), 1);
    EXPECT_EQ(exec.first(), builtVelmora());
    EXPECT_TRUE(QFileInfo(exec.first()).isExecutable());
    EXPECT_TRUE(item.isEnabledNow());

    ASSERT_EQ(item.applyNow(false), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(item.entryPath()));
    EXPECT_FALSE(item.isEnabledNow());
    EXPECT_EQ(item.applyNow(false), std::nullopt) << "off when already off";
}

TEST(LoginItem, AnEntryTheUserHidOrSwitchedOffReadsAsOff)
{
    QTemporaryDir config;
    const XdgLoginItem item(builtVelmora(), config.path());
    ASSERT_EQ(item.applyNow(true), std::nullopt);
    const QString written = readAll(item.entryPath());
    // Two ways to switch an entry off: a Hidden line added at the end, and the enabled key turned
    // to false. If the written text lacked that key, replace would change nothing and the "reads
    // as off" check below would fail.
    for (const QString &edit : {written + QStringLiteral("Hidden=true\n"),
                                QString(written).replace(QStringLiteral("X-GNOME-Autostart-enabled=true"),
                                                         QStringLiteral("X-GNOME-Autostart-enabled=false"))}) {
        QFile f(item.entryPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(edit.toUtf8());
        f.close();
        EXPECT_FALSE(item.isEnabledNow());
        ASSERT_EQ(item.applyNow(true), std::nullopt);
        EXPECT_TRUE(item.isEnabledNow()) << "switching on again writes a working entry";
    }
}

TEST(LoginItem, UnwritableFolderShowsTheAlertAndTheSwitchReturns)
{
    QTemporaryDir config;
    // A file where the folder should be: no one can create the folder, root included.
    const QString blocker = config.filePath(QStringLiteral("autostart"));
    QFile(blocker).open(QIODevice::WriteOnly);
    auto item = std::make_unique<XdgLoginItem>(builtVelmora(), blocker + QStringLiteral("/inner"));
    // The direct call proves that this folder really fails, so an alert later on has a known
    // cause. It must come before the item is moved into the controller.
    ASSERT_TRUE(item->applyNow(true).has_value());

    test::ScratchSettings scratch;
    SettingsWindowController controller(scratch.settings, {}, {}, std::move(item));
    SettingsWindow *w = controller.window();
    controller.show();
    // click() does nothing on a disabled button, so the switch has to be enabled first.
    ASSERT_TRUE(spinUntil([&] { return w->loginSwitch->isEnabled(); }));
    w->loginSwitch->click();
    QMessageBox *alert = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (alert = w->findChild<QMessageBox *>()) != nullptr; }));
    EXPECT_EQ(alert->text(), QStringLiteral("Couldn't change Launch at Login"));
    EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("could not be created"))) << alert->informativeText().toStdString();
    // The switch is enabled again once the failed change is over; its checked state is read only
    // after that.
    ASSERT_TRUE(spinUntil([&] { return w->loginSwitch->isEnabled(); }));
    EXPECT_FALSE(w->loginSwitch->isChecked()) << "the switch shows the real state";
    alert->close();
}
