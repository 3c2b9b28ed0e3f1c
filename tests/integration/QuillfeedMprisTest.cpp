// Quillfeed under the real /usr/bin/perl against a real mpv on a private bus: the lines match
// what playerctl reports, the commands change mpv's state, and the stream survives players that
// hang or vanish, a missing player, a closed reader and a parent that goes away.
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

#include "integration/MprisHarness.h"
#include "sources/SystemNowPlaying.h"
#include "support/PrivateBus.h"
#include "support/Wait.h"

using namespace velmora;
using namespace velmora::test;

namespace {
// Runs the stream and its commands as separate perl processes and holds their JSON lines against
// what playerctl says about the same players. Lines are read through StreamRun, or through a shell
// where the end of a pipe or of a parent is the subject. A command's exit status only tells that
// it ran, so its effect is polled at the player with spinUntil. Where a player is meant to be
// there from the start, the test waits until it plays before starting the stream.
QSet<QString> keysOf(const QJsonObject &o)
{
    const QStringList k = o.keys();
    return QSet<QString>(k.begin(), k.end());
}

// The exact keys of a line whose cover was sent before; "art" is left out because it comes only
// with a new cover. Lines are compared for equality, so a key added to the stream's line has to be
// added here too.
const QSet<QString> kTrackKeys{"title", "artist", "album", "duration", "elapsed", "rate", "artHash", "playing", "bundle", "parent"};

// An answer that is not a number, an empty one included, becomes 0 and looks like the start of the
// track.
double position()
{
    return playerctl({QStringLiteral("-p"), QStringLiteral("mpv"), QStringLiteral("position")}).toDouble();
}

QString title()
{
    return playerctl({QStringLiteral("-p"), QStringLiteral("mpv"), QStringLiteral("metadata"), QStringLiteral("xesam:title")});
}

// gtest builds a new fixture for each test, so no player or stream of an earlier test is on the
// bus.
class QuillfeedMpris : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body.
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        ASSERT_TRUE(QFile::exists(quillfeedPath()));
        // An empty cover would make the later comparison of "art" meaningless.
        ASSERT_FALSE(tones().coverBytes.isEmpty());
    }
    // A member outlives the locals of the test body, so players and streams are gone before their
    // bus is.
    PrivateBus bus;
};
} // namespace

TEST_F(QuillfeedMpris, LinesMatchThePlayer)
{
    Mpv mpv;
    ASSERT_TRUE(mpv.waitPlaying());
    // Playing does not yet mean that the tags are read, and the metadata taken next must already
    // hold them.
    ASSERT_TRUE(spinUntil([] { return title() == "Tone One"; }, 10000)) << "tags read";
    // One call for all four fields, so that they describe the same moment; the split works because
    // none of the values holds a bar.
    const QStringList meta = playerctl({QStringLiteral("-p"), QStringLiteral("mpv"), QStringLiteral("metadata"), QStringLiteral("--format"),
                                        QStringLiteral("{{xesam:title}}|{{xesam:artist}}|{{xesam:album}}|{{mpris:length}}")})
                                 .split(QLatin1Char('|'));
    ASSERT_EQ(meta.size(), 4);

    StreamRun run;
    const QJsonObject first = run.next();
    // The first line of a stream carries the cover as well.
    EXPECT_EQ(keysOf(first), kTrackKeys + QSet<QString>{"art"});
    EXPECT_EQ(first["title"].toString(), meta[0]);
    EXPECT_EQ(first["title"].toString(), "Tone One");
    EXPECT_EQ(first["artist"].toString(), meta[1]);
    EXPECT_EQ(first["album"].toString(), meta[2]);
    // MPRIS gives the length in microseconds: 120000000 there is 120 here.
    EXPECT_DOUBLE_EQ(first["duration"].toDouble(), meta[3].toDouble() / 1e6);
    // The player moves on between the line and this question, hence the 3 s.
    EXPECT_NEAR(first["elapsed"].toDouble(), position(), 3.0);
    EXPECT_EQ(first["rate"].toDouble(), 1.0);
    EXPECT_EQ(first["playing"].toInt(), 1);
    EXPECT_EQ(first["bundle"].toString(), "mpv");
    EXPECT_TRUE(first["parent"].isNull());
    EXPECT_NE(first["artHash"].toInteger(), 0);
    EXPECT_EQ(QByteArray::fromBase64(first["art"].toString().toLatin1()), tones().coverBytes) << "cover.jpg beside the tones";

    const QJsonObject second = run.next();
    EXPECT_EQ(keysOf(second), kTrackKeys) << "the same cover is not sent again";
    // With the picture left out, the unchanged hash is what ties this line to the cover sent
    // before.
    EXPECT_EQ(second["artHash"].toInteger(), first["artHash"].toInteger());
    EXPECT_GT(second["elapsed"].toDouble(), first["elapsed"].toDouble());
    EXPECT_TRUE(run.process().readAllStandardError().isEmpty());
}

TEST_F(QuillfeedMpris, CommandsChangeThePlayer)
{
    Mpv mpv;
    ASSERT_TRUE(mpv.waitPlaying());
    auto status = [] { return playerctl({QStringLiteral("-p"), QStringLiteral("mpv"), QStringLiteral("status")}); };

    // Each step starts from the state the one before left, so "pause" meets a playing mpv and
    // "play" a paused one, and neither can pass without doing something.
    EXPECT_EQ(runCommand(QStringLiteral("toggle")), 0);
    EXPECT_TRUE(spinUntil([&] { return status() == "Paused"; }, 10000));
    EXPECT_EQ(runCommand(QString()), 0) << "an unset command toggles";
    EXPECT_TRUE(spinUntil([&] { return status() == "Playing"; }, 10000));
    EXPECT_EQ(runCommand(QStringLiteral("pause")), 0);
    EXPECT_TRUE(spinUntil([&] { return status() == "Paused"; }, 10000));
    EXPECT_EQ(runCommand(QStringLiteral("play")), 0);
    EXPECT_TRUE(spinUntil([&] { return status() == "Playing"; }, 10000));

    EXPECT_EQ(runCommand(QStringLiteral("next")), 0);
    EXPECT_TRUE(spinUntil([&] { return title() == "Tone Two"; }, 10000));
    EXPECT_EQ(runCommand(QStringLiteral("previous")), 0);
    EXPECT_TRUE(spinUntil([&] { return title() == "Tone One"; }, 10000));

    EXPECT_EQ(runCommand(QStringLiteral("seek"), QStringLiteral("61.5")), 0);
    // Accepts 59.5 to 64.5: the target itself, the target cut to whole seconds, and a little
    // playing on.
    EXPECT_TRUE(spinUntil([&] { return std::abs(position() - 62) < 2.5; }, 10000)) << position();
    const double before = position();
    EXPECT_EQ(runCommand(QStringLiteral("seek")), 0) << "seek without a target sends nothing";
    // A missing target read as 0 would jump back by about 62 s and fail here.
    EXPECT_LT(std::abs(position() - before), 3.0);
}

TEST_F(QuillfeedMpris, NoPlayerGivesOneLineThenSleepsUntilOneComes)
{
    StreamRun run;
    const QJsonObject o = run.next();
    EXPECT_EQ(keysOf(o), (QSet<QString>{"playing", "bundle", "parent"}));
    // The default of -1 keeps a missing or non-numeric "playing" from passing as 0.
    EXPECT_EQ(o["playing"].toInt(-1), 0);
    EXPECT_TRUE(o["bundle"].isNull());
    EXPECT_TRUE(o["parent"].isNull());

    // Nothing can change while no player is there: no line, and no question to the bus.
    const qint64 busRuns = bus.timesRun();
    // The count is taken after the first line, so the questions asked at start-up are not in it.
    // Two equal negative readings would prove nothing, hence the check.
    ASSERT_GE(busRuns, 0);
    spinFor(3500);
    EXPECT_EQ(bus.timesRun(), busRuns) << "the bus was asked something";
    EXPECT_TRUE(run.nextRaw(100).isEmpty()) << "a line came while nothing changed";

    // A player coming and going is told at once, not at the next look.
    auto mpv = std::make_unique<Mpv>();
    // The first lines may come before mpv has read its tags, so lines are read until one has the
    // title.
    EXPECT_TRUE(spinUntil([&] { return run.next(2000)["title"].toString() == "Tone One"; }, 10000));
    mpv.reset();
    QElapsedTimer gone;
    gone.start();
    QJsonObject last;
    // Skips lines that still tell of the player. An empty object would end the loop too, which is
    // why the exact keys are checked after it.
    while (gone.elapsed() < 5000 && (last = run.next(5000)).contains("title")) {
    }
    EXPECT_FALSE(last.contains("title")) << "the player left";
    EXPECT_EQ(keysOf(last), (QSet<QString>{"playing", "bundle", "parent"}));
    EXPECT_TRUE(run.nextRaw(2500).isEmpty()) << "and the stream sleeps again";
    EXPECT_EQ(runCommand(QStringLiteral("toggle")), 0) << "a command without a player still ends cleanly";
}

TEST_F(QuillfeedMpris, HungAndVanishingPlayersCostAtMostTheirTimeOut)
{
    Mpv playing;
    ASSERT_TRUE(playing.waitPlaying());
    Mpv hung;
    // The plain name "mpv" belongs to the first player, so the second is reached by the name with
    // its process id.
    const QString hungName = QStringLiteral("mpv.instance%1").arg(hung.pid());
    ASSERT_TRUE(hung.waitPlaying(hungName));
    // Paused, so the one that keeps playing is the most recent start; then frozen.
    playerctl({QStringLiteral("-p"), hungName, QStringLiteral("pause")});
    // The pause must have taken effect before the freeze, since a stopped process handles no more
    // calls.
    ASSERT_TRUE(spinUntil([&] { return playerctl({QStringLiteral("-p"), hungName, QStringLiteral("status")}) == "Paused"; }, 10000));
    ::kill(pid_t(hung.pid()), SIGSTOP);

    StreamRun run;
    QElapsedTimer gap;
    for (int i = 0; i < 3; ++i) {
        gap.start();
        // Waits longer than the 8 s allowed below, so a slow line is reported as slow and not as
        // missing. The timer restarts for each line; five time-outs of 1.5 s in a row, 7.5 s,
        // would still fit.
        const QJsonObject o = run.next(15000);
        EXPECT_LT(gap.elapsed(), 8000) << "each question gives up after 1.5 s";
        EXPECT_EQ(o["title"].toString(), "Tone One") << "the frozen player does not take over";
        EXPECT_EQ(o["playing"].toInt(), 1);
    }
    ::kill(pid_t(hung.pid()), SIGKILL); // vanishes, most likely while a question waits on it
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(run.next(15000)["title"].toString(), "Tone One");
    // A player vanishing in the middle of a question must not take the stream down with it.
    EXPECT_EQ(run.process().state(), QProcess::Running);
    EXPECT_TRUE(run.process().readAllStandardError().isEmpty());
}

TEST_F(QuillfeedMpris, AFrozenOnlyPlayerStillGetsALine)
{
    Mpv mpv;
    // Frozen only once it is on the bus: a stopped process keeps its connection and its name, so
    // the stream finds a player that never answers.
    ASSERT_TRUE(mpv.waitPlaying());
    ::kill(pid_t(mpv.pid()), SIGSTOP);
    StreamRun run;
    const QJsonObject o = run.next(15000);
    EXPECT_EQ(keysOf(o), (QSet<QString>{"playing", "bundle", "parent"}));
    EXPECT_EQ(o["playing"].toInt(-1), 0);
    ::kill(pid_t(mpv.pid()), SIGCONT);
    // Lines made before mpv answers again may still lack the title, so more than one is read.
    EXPECT_TRUE(spinUntil([&] { return run.next(15000)["title"].toString() == "Tone One"; }, 30000));
}

TEST_F(QuillfeedMpris, ClosedReaderEndsTheStreamWithStatusZero)
{
    // With a player the next line's write finds no reader; with none no line is due, and the
    // sleeping stream must notice the reader leave by itself.
    for (const bool withPlayer : {true, false}) {
        // Lives outside the if so that the player stays for the whole pipeline, and goes at the
        // end of the round so that the second one has none.
        std::unique_ptr<Mpv> mpv;
        if (withPlayer) {
            mpv = std::make_unique<Mpv>();
            ASSERT_TRUE(mpv->waitPlaying());
        }
        // head takes one line and leaves.
        QProcess shell;
        // PIPESTATUS needs bash; a plain $? would be the status of head. The program and the
        // library path go in as $0 and $1, so neither has to be quoted inside the script.
        shell.start(QStringLiteral("/bin/bash"),
                    {QStringLiteral("-c"), QStringLiteral("/usr/bin/perl -e \"$0\" \"$1\" np_stream | head -n 1; echo \"status ${PIPESTATUS[0]}\""),
                     SystemNowPlaying::perlProgram(), quillfeedPath()});
        // bash waits for both ends of the pipe, so a stream that outlives head runs into this
        // time-out.
        ASSERT_TRUE(shell.waitForFinished(20000)) << "with a player: " << withPlayer;
        const QList<QByteArray> out = shell.readAllStandardOutput().trimmed().split('\n');
        ASSERT_EQ(out.size(), 2);
        EXPECT_TRUE(QJsonDocument::fromJson(out[0]).isObject());
        // bash reports a death by signal as 128 plus its number, and SIGPIPE is 13.
        EXPECT_EQ(out[1], "status 0") << "no death by SIGPIPE (141)";
        EXPECT_TRUE(shell.readAllStandardError().isEmpty()) << "nothing on standard error";
    }
}

TEST_F(QuillfeedMpris, StreamEndsSoonAfterItsParent)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("lines"));
    // A shell stands in for the application: it starts the stream, then becomes a sleep.
    QProcess parent;
    // exec keeps the process id, so the process QProcess knows remains the stream's parent. The
    // stream writes to the file, which leaves only its process id on the pipe.
    parent.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("/usr/bin/perl -e \"$0\" \"$1\" np_stream > \"$2\" 2>&1 & echo $!; exec sleep 600"),
                  SystemNowPlaying::perlProgram(), quillfeedPath(), out});
    ASSERT_TRUE(spinUntil([&] { return parent.canReadLine(); }, 10000));
    const qint64 perl = parent.readLine().trimmed().toLongLong();
    // Unreadable text gives 0, and kill with 0 would signal the test's own process group.
    ASSERT_GT(perl, 0);
    // Counts line ends, so a half-written line does not count; a file not there yet has none.
    auto lines = [&] {
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    };
    // The stream has to be up before its parent is killed.
    ASSERT_TRUE(spinUntil([&] { return lines() >= 1; }, 10000));

    ::kill(pid_t(parent.processId()), SIGKILL);
    parent.waitForFinished(10000);
    auto ended = [&] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(perl));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray s = stat.readAll();
        // The name in parentheses may itself hold spaces or a parenthesis, so the state is looked
        // for after the last one: in "812 (perl) Z 1" it is the Z two characters on.
        return s.mid(s.lastIndexOf(')') + 2, 1) == "Z"; // exited, waiting for a reaper
    };
    EXPECT_TRUE(spinUntil(ended, 6000)) << "ends within about a second (generous on a busy machine)";
    // A stream that failed to end is not left running after the test.
    if (!ended())
        ::kill(pid_t(perl), SIGKILL);
    // The count must stay the same for 1.5 s, which shows that nothing writes any more.
    const auto final = lines();
    spinFor(1500);
    EXPECT_EQ(lines(), final);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The piece after the last line end is empty and skipped. Standard error goes to the same
    // file, so a warning from perl would fail as JSON.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.isEmpty()) {
            EXPECT_TRUE(QJsonDocument::fromJson(line).isObject()) << "nothing but JSON lines, nothing on stderr";
        }
}
