// Velmora installed like any application: `cmake --install` into a temporary prefix lays out
// exactly the program, Quillfeed, the desktop entry and the icons; the installed program answers
// --version, finds its Quillfeed and shows a real mpv's track under Xvfb; the Debian package
// holds exactly the installed files and depends on perl and the libraries it links.
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "VelmoraApp.h"
#include "XSession.h"
#include "support/MpvPlayer.h"
#include "support/PrivateBus.h"
#include "support/Wait.h"

using namespace velmora::test;

namespace {
// Kept in sorted order, because both tests sort what they find and compare whole lists. A new
// entry must go in its sorted place, relative to the prefix.
const QStringList installedFiles{
    QStringLiteral("bin/velmora"),
    QStringLiteral("lib/velmora/Quillfeed.so"),
    QStringLiteral("share/applications/velmora.desktop"),
    QStringLiteral("share/icons/hicolor/256x256/apps/velmora.png"),
    QStringLiteral("share/icons/hicolor/scalable/apps/velmora.svg"),
};

// A status of -1 stands for a program that did not start, ran out of time or crashed, so comparing
// with 0 covers these too.
struct Finished {
    int status = -1;
    QString out;
};

// Blocks until the program ends or the timeout passes; on a timeout the output is dropped and the
// default result returned. Error output is merged into out, so callers that compare it exactly
// also catch stray warnings.
Finished run(const QString &program, const QStringList &args, int timeoutMs = 60000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // Waits for the killed process to be reaped before its QProcess is destroyed.
        p.waitForFinished();
        return {};
    }
    // exitCode() means something only after a normal exit, so a crash is mapped to -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// The command lines of `parent`'s child processes, arguments joined by spaces.
QStringList childCommandLines(qint64 parent)
{
    QStringList lines;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs)) {
        // A process can end between the listing and this open; it is then skipped.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, so read after its closing parenthesis.
        const QString fields = QString::fromUtf8(stat.readAll()).section(QLatin1Char(')'), -1);
        // The text after the parenthesis starts with a space, so section 0 is empty. For "42 (a b)
        // S 7 42" the rest is " S 7 42": section 1 is the state S and section 2 the parent, 7.
        if (fields.section(QLatin1Char(' '), 2, 2).toLongLong() != parent)
            continue;
        // The kernel separates the arguments with NUL bytes, which become spaces so that callers
        // can search the line as plain text.
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly))
            lines << QString::fromUtf8(cmdline.readAll()).replace(QChar(0), QLatin1Char(' '));
    }
    return lines;
}

// Every file under `root`, relative to it, sorted.
QStringList filesUnder(const QString &root)
{
    QStringList files;
    // Hidden files are included so that a stray dotfile in the installed tree fails the comparison
    // too.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // The iterator promises no order, and the caller compares lists element by element.
    files.sort();
    return files;
}
} // namespace

TEST(InstallEndToEnd, InstalledTreeRunsWithItsQuillfeed)
{
    QTemporaryDir prefix;
    const Finished install = run(QStringLiteral(VELMORA_CMAKE), {QStringLiteral("--install"), VelmoraApp::buildDir(),
                                                            QStringLiteral("--prefix"), prefix.path()});
    ASSERT_EQ(install.status, 0) << install.out.toStdString();
    EXPECT_EQ(filesUnder(prefix.path()), installedFiles);

    const Finished validate = run(QStringLiteral("desktop-file-validate"), {prefix.filePath(QStringLiteral("share/applications/velmora.desktop"))});
    EXPECT_EQ(validate.status, 0) << validate.out.toStdString();
    // The validator can exit with 0 and still print warnings, so its output must be empty as well.
    EXPECT_TRUE(validate.out.trimmed().isEmpty()) << "warnings: " << validate.out.toStdString();

    const QString velmora = prefix.filePath(QStringLiteral("bin/velmora"));
    const Finished version = run(velmora, {QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, QStringLiteral("velmora " VELMORA_VERSION "\n"));
    const Finished help = run(velmora, {QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: velmora"))) << help.out.toStdString();

    // Started from the prefix, it reads mpv through the Quillfeed installed beside it.
    PrivateBus bus;
    // Locals are destroyed in reverse order, so the application and mpv go before the X server and
    // the bus.
    XSession x(1512, 982);
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
    Mpv mpv;
    ASSERT_TRUE(mpv.waitPlaying()) << "mpv with its MPRIS plugin did not start playing";
    VelmoraApp app;
    // Must be set before launch, so that the copy under the prefix is what runs.
    app.executable = velmora;
    QTemporaryDir pictures;
    // No check reads the picture. The snapshot is wanted for its log line, which carries the
    // state= text awaited at the end.
    ASSERT_TRUE(app.launch(x.display(), {{QStringLiteral("VELMORA_SNAPSHOT"), pictures.filePath(QStringLiteral("panel.png"))}}))
        << app.logText().toStdString();
    EXPECT_TRUE(spinUntil([&] { return app.field(QStringLiteral("pill")) == 1; }, 20000)) << app.logText().toStdString();
    // canonicalPath() resolves symbolic links, so the expected path has the resolved form even
    // when the temporary directory is reached through a link.
    const QString installedQuillfeed = QDir(prefix.path()).canonicalPath() + QStringLiteral("/lib/velmora/Quillfeed.so");
    // Each round reads /proc again, since the child may appear only some time after the launch.
    EXPECT_TRUE(spinUntil([&] { return !childCommandLines(app.process().processId()).filter(installedQuillfeed).isEmpty(); }, 5000))
        << "no perl runs " << installedQuillfeed.toStdString() << ": "
        << childCommandLines(app.process().processId()).join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(app.waitForLine(QStringLiteral("state=track(system: Tone One by Ann)"), 10000).isEmpty()) << app.logText().toStdString();
}

TEST(InstallEndToEnd, PackageHoldsExactlyTheInstalledFiles)
{
    QTemporaryDir out;
    // -B puts the package into the temporary directory, leaving the build tree without it. Packing
    // gets four minutes instead of the default one.
    const Finished cpack = run(QStringLiteral(VELMORA_CPACK), {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                                                          VelmoraApp::buildDir() + QStringLiteral("/CPackConfig.cmake"),
                                                          QStringLiteral("-B"), out.path()},
                          240000);
    ASSERT_EQ(cpack.status, 0) << cpack.out.toStdString();
    // Spelling out the file name also checks the package's name, version and architecture.
    const QString deb = out.filePath(QStringLiteral("velmora_" VELMORA_VERSION "_amd64.deb"));
    ASSERT_TRUE(QFileInfo::exists(deb)) << cpack.out.toStdString();

    // dpkg-deb -c lists "perms owner size date time ./usr/...": keep the files' paths.
    const Finished contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb});
    ASSERT_EQ(contents.status, 0) << contents.out.toStdString();
    QStringList packaged;
    // Only regular files start with "-"; directories start with "d". A last field of
    // "./usr/bin/velmora" loses its first 6 characters and becomes "bin/velmora", the form used in
    // installedFiles.
    for (const QString &line : contents.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line.startsWith(QLatin1Char('-')))
            packaged << line.section(QLatin1Char(' '), -1).mid(QStringLiteral("./usr/").size());
    packaged.sort();
    EXPECT_EQ(packaged, installedFiles);

    // The status is not looked at: if dpkg-deb fails, the names are missing from its output and
    // the checks below report them.
    const QString depends = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QStringLiteral("Depends")}).out;
    // A substring match lets each entry carry a version constraint. EXPECT rather than ASSERT
    // lists every missing package in one run.
    for (const char *package : {"perl", "fonts-material-design-icons-iconfont", "qt6-wayland", "qt6-image-formats-plugins",
                                "libqt6widgets6", "libqt6dbus6", "libsystemd0", "libcurl4"})
        EXPECT_TRUE(depends.contains(QLatin1String(package))) << package << " missing in: " << depends.toStdString();
}
