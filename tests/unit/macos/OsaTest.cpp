// The external script runner against fake osascript executables: output trimming, the trailing
// error number, the time-out and launch failures; and the runner's queues.
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

#include "platform/macos/Osa.h"

using namespace velmora;

namespace {
// Runs OSA::runExternal on small shell scripts in place of osascript, so each test decides the
// output, exit status and duration. fake() writes such a script into the fixture's temporary
// directory and points OSA at it. That path is set through a static call and outlives the fixture,
// so TearDown puts the system one back, even after a failed assertion. The queue test at the end
// needs neither fixture nor script.
class OsaExternalTest : public ::testing::Test {
protected:
    void TearDown() override { OSA::setOsascriptPath(QStringLiteral("/usr/bin/osascript")); }

    // Installs a fake osascript with this shell body; it reads the script from standard input.
    void fake(const QByteArray &body)
    {
        const QString path = dir.filePath(QStringLiteral("osascript"));
        QFile f(path);
        // Table rows reuse one file name, so without Truncate a short body could keep the tail of
        // a longer one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        // The file is run by its path, which needs the execute permission that QFile does not give
        // a new file.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        OSA::setOsascriptPath(path);
    }

    QTemporaryDir dir;
};
} // namespace

TEST_F(OsaExternalTest, ResultsAndErrorNumbers)
{
    struct Row { const char *name; QByteArray body; bool ok; QString text; int code; };
    // Code 0 stands for a failure without a usable number, as with 99999999999999, which does not
    // fit an int.
    const Row rows[] = {
        {"ok with line feed", "printf 'ok\\n'", true, QStringLiteral("ok"), 0},
        {"newlines both ends", "printf '\\n\\nab c\\n\\n'", true, QStringLiteral("ab c"), 0},
        {"script echoed back", "cat", true, QStringLiteral("tell app \"X\" to play"), 0},
        {"error number", "printf 'execution error: Not authorised. (-1743)' >&2; exit 1", false, {}, -1743},
        {"error number, line feed", "printf 'execution error: Not authorised. (-1743)\\n' >&2; exit 1", false, {}, -1743},
        {"error number, CR LF and a tab", "printf 'execution error: Not authorised. (-1743)\\t\\r\\n' >&2; exit 1", false, {}, -1743},
        {"plus sign is outside the pattern", "printf 'x (+12)' >&2; exit 1", false, {}, 0},
        {"number not at end", "printf '(-1743) then more' >&2; exit 1", false, {}, 0},
        {"no number", "printf 'boom' >&2; exit 1", false, {}, 0},
        {"overflow", "printf 'x (99999999999999)' >&2; exit 1", false, {}, 0},
        {"non-UTF-8 output", "printf '\\377\\376'", true, QString(), 0},
    };
    for (const Row &row : rows) {
        fake(row.body);
        const OSAResult r = OSA::runExternal(QStringLiteral("tell app \"X\" to play"), 5);
        EXPECT_EQ(r.ok, row.ok) << row.name;
        // The code is compared only on failure, so the 0 in successful rows goes unchecked.
        if (row.ok)
            EXPECT_EQ(r.text, row.text) << row.name;
        else
            EXPECT_EQ(r.error.code, row.code) << row.name;
    }
}

TEST_F(OsaExternalTest, ErrorDetailsCarryTheErrorText)
{
    fake("printf 'boom (-1744)' >&2; exit 1");
    const OSAResult r = OSA::runExternal(QStringLiteral("x"), 5);
    ASSERT_TRUE(r.error.info.has_value());
    EXPECT_EQ(r.error.info->value(QStringLiteral("error")).toString(), QStringLiteral("boom (-1744)"));
    EXPECT_EQ(r.error.describe(), QStringLiteral("[\"error\": \"boom (-1744)\"]"));
}

TEST_F(OsaExternalTest, TimeOutTerminatesTheChildAndFailsWithCodeZero)
{
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    // `exec` turns the shell into sleep under the same process id, so the id written by `$$` is
    // that of the process the time-out has to end.
    fake("echo $$ > '" + pidFile.toUtf8() + "'; exec sleep 30");
    QElapsedTimer timer;
    timer.start();
    const OSAResult r = OSA::runExternal(QStringLiteral("delay 30"), 0.5);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.code, 0);
    // Ten times the 0.5 s limit leaves room for a slow machine, yet waiting out the 30 s sleep
    // would fail.
    EXPECT_LT(timer.elapsed(), 5000) << "the run must end shortly after its time-out";

    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const pid_t pid = f.readAll().trimmed().toInt();
    // toInt gives 0 for an empty or malformed file, and kill with 0 would address the test's own
    // process group.
    ASSERT_GT(pid, 0);
    // Signal 0 only asks whether the process exists; an exited child that nobody has waited for
    // still counts.
    EXPECT_NE(::kill(pid, 0), 0) << "the child must be gone";
}

TEST_F(OsaExternalTest, MissingExecutableFailsWithTheLaunchError)
{
    OSA::setOsascriptPath(dir.filePath(QStringLiteral("does-not-exist")));
    const OSAResult r = OSA::runExternal(QStringLiteral("x"), 5);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.code, 0);
    ASSERT_TRUE(r.error.info.has_value());
    EXPECT_FALSE(r.error.info->value(QStringLiteral("error")).toString().isEmpty());
}

TEST(OsaQueuesTest, QueuesAreLabelledAndSerial)
{
    EXPECT_EQ(OSA::queue().label(), "velmora.applescript");
    EXPECT_EQ(OSA::browserQueue().label(), "velmora.applescript.browser");
    // Equal addresses prove one lasting queue, not a new one with the same label per call.
    EXPECT_EQ(&OSA::queue(), &OSA::queue());
}
