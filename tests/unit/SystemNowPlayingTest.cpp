// The Now Playing client against fake perl executables and hand-fed chunks: line splitting,
// skipped garbage, the artwork store, staleness on a manual clock, the restart rule, the exact
// perl invocation, command environments, an absent library, and which lines are told as news.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "sources/SystemNowPlaying.h"
#include "support/LogCapture.h"
#include "support/Wait.h"

using namespace velmora;

namespace {
// Gives a solid red PNG of the wanted size in base64, the form in which a line carries its
// artwork.
QByteArray pngBase64(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toBase64();
}

// Builds one complete line as the stream would send it, line feed included. The art field is added
// only when artwork is given, so a line can carry a hash without a picture. The title goes in
// unescaped and must hold no quotes or backslashes.
QByteArray itemLine(const char *title, int hash = 0, const QByteArray &art = {})
{
    QByteArray line = R"({"title":")" + QByteArray(title) + R"(","artist":"Ann","duration":200,"elapsed":10,"playing":1,"bundle":"vlc","parent":null,"artHash":)" +
                      QByteArray::number(hash);
    if (!art.isEmpty())
        line += R"(,"art":")" + art + '"';
    return line + "}\n";
}

// Each test gets its own directory, which holds the library file, the fake perl and the files that
// script writes. The clock moves only when a test advances it, so the 5 and 6 second rules are
// checked without waiting.
class SystemNowPlayingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // An empty file is enough, because the client only needs to find it there and the fake
        // perl doesn't load it.
        library = dir.filePath(QStringLiteral("Quillfeed.so"));
        QFile lib(library);
        ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
    }

    // A fake perl: records its arguments (NUL-separated) and environment, then runs `body`.
    QString fakePerl(const QByteArray &body)
    {
        const QString path = dir.filePath(QStringLiteral("perl"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The args file is overwritten by each start, while starts and commands grow by one line.
        // The form ${NP_CMD-unset} prints "unset" only when the variable is absent, so an empty
        // value would show up as empty.
        f.write("#!/bin/sh\nd='" + dir.path().toUtf8() + "'\n"
                "printf '%s\\0' \"$@\" > \"$d/args\"\n"
                "echo start >> \"$d/starts\"\n"
                "printf '%s|%s\\n' \"${NP_CMD-unset}\" \"${NP_ARG-unset}\" >> \"$d/commands\"\n" +
                body + "\n");
        // The script must be closed before it is run, since Linux refuses to execute a file that
        // is still open for writing.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    // A file that doesn't exist yet reads as empty, so starts() is 0 before the first run and can
    // be polled from the beginning.
    QByteArray read(const char *name) const
    {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    int starts() const { return int(read("starts").count('\n')); }

    // The default program is a placeholder for tests that pass chunks in by hand and never call
    // ensureRunning. Tests that launch something give their own path.
    SystemNowPlaying::Options options(const QString &perl = QStringLiteral("/bin/false"))
    {
        SystemNowPlaying::Options o;
        o.libraryPath = library;
        o.clock = &clock;
        o.perlPath = perl;
        return o;
    }

    QTemporaryDir dir;
    QString library;
    ManualClock clock{1000};
};
} // namespace

TEST_F(SystemNowPlayingTest, LinesAcrossAndWithinChunks)
{
    SystemNowPlaying np(options());
    const QByteArray line = itemLine("Split");
    // The line arrives as 10 bytes, 20 bytes and the rest, and only the last part holds the line
    // feed.
    np.consume(line.left(10));
    np.consume(line.mid(10, 20));
    // Lines are taken over by the main thread's event loop, so it must run for a while before the
    // absence of a result means anything.
    test::spinFor(50);
    EXPECT_FALSE(np.latest().has_value()) << "no line feed yet";
    np.consume(line.mid(30));
    ASSERT_TRUE(test::spinUntil([&] { return np.latest().has_value(); }));
    EXPECT_EQ(np.latest()->title, "Split");

    // Two lines and the start of a third in one chunk: both parsed, in order.
    np.consume(itemLine("First", 5, pngBase64(40, 30)) + itemLine("Second") + R"({"title":"Thi)");
    ASSERT_TRUE(test::spinUntil([&] { return np.latest() && np.latest()->title == "Second"; }));
    // A 40 by 30 picture comes back as 30 by 30, so the shorter side sets the size. It also proves
    // that the first line was parsed, although the second has already replaced it as the latest.
    EXPECT_EQ(np.image(5).size(), QSize(30, 30)) << "the first line's artwork, squared";
    // Completes the title begun in the previous chunk, "Thi" plus "rd", and closes the object.
    np.consume("rd\"}\n");
    ASSERT_TRUE(test::spinUntil([&] { return np.latest() && np.latest()->title == "Third"; }));
}

TEST_F(SystemNowPlayingTest, GarbageIsSkippedAndAMissingTitleClears)
{
    SystemNowPlaying np(options());
    np.consume(itemLine("Song"));
    ASSERT_TRUE(test::spinUntil([&] { return np.latest().has_value(); }));
    // Plain text, an array, an empty line, a cut-off object and bytes that are not UTF-8, each
    // ended by its own line feed.
    np.consume("garbage\n[1,2]\n\n{\"title\":\n\xff\xfe\n");
    test::spinFor(50);
    ASSERT_TRUE(np.latest().has_value()) << "lines that are not objects change nothing";
    EXPECT_EQ(np.latest()->title, "Song");
    // The artwork hash is used here as the sign that the line was taken, because the title is the
    // same as before.
    np.consume(R"({"title":"Song","artHash":3,"art":"not base64!"})" "\n");
    ASSERT_TRUE(test::spinUntil([&] { return np.latest() && np.latest()->artHash == 3; }));
    EXPECT_TRUE(np.image(3).isNull()) << "undecodable artwork is ignored, the item used";
    // A null title is a valid line that says nothing is playing, unlike garbage, which leaves the
    // last item in place.
    np.consume(R"({"title":null,"playing":0,"bundle":null,"parent":null})" "\n");
    ASSERT_TRUE(test::spinUntil([&] { return !np.latest().has_value(); }));
    EXPECT_FALSE(np.track().has_value());
}

TEST_F(SystemNowPlayingTest, OnlyLinesThatAreNewsAreTold)
{
    SystemNowPlaying np(options());
    int told = 0;
    QObject::connect(&np, &SystemNowPlaying::changed, [&] { ++told; });
    const auto take = [&](const QByteArray &line, double elapsed) {
        np.consume(line);
        return test::spinUntil([&] { return np.latest() && np.latest()->elapsed == elapsed; });
    };
    const auto song = [](int elapsed, int playing) {
        return R"({"title":"Song","duration":200,"elapsed":)" + QByteArray::number(elapsed) + R"(,"playing":)" +
               QByteArray::number(playing) + R"(,"bundle":"vlc"})" "\n";
    };
    ASSERT_TRUE(take(song(10, 1), 10));
    EXPECT_EQ(told, 1) << "a track appears";
    // Lines that only move the time on as expected do not reach the main thread each second,
    // but often enough that the item never goes stale.
    clock.advance(1);
    np.consume(song(11, 1));
    test::spinFor(50);
    EXPECT_EQ(np.latest()->elapsed, 10) << "a line that is no news stays on the reading thread";
    clock.advance(1);
    np.consume(song(12, 1));
    clock.advance(1);
    ASSERT_TRUE(take(song(13, 1), 13)) << "3 s after the last line passed on, one passes again";
    EXPECT_TRUE(np.track().has_value());
    EXPECT_EQ(told, 1) << "only the time moved on";
    clock.advance(1);
    ASSERT_TRUE(take(song(14, 0), 14)) << "news passes at once";
    EXPECT_EQ(told, 2) << "paused";
    np.consume(R"({"title":null})" "\n");
    ASSERT_TRUE(test::spinUntil([&] { return !np.latest(); }));
    EXPECT_EQ(told, 3) << "the track goes";
}

// A line past the length limit is given up, and reading resumes after its line feed. Without a
// limit, a stream that sends no line feed would make the buffer grow without end.
TEST_F(SystemNowPlayingTest, ALineThatNeverEndsIsDroppedNotHeld)
{
    SystemNowPlaying np(options());
    const QByteArray filler(1024 * 1024, 'x');
    np.consume(R"({"title":")");
    // Sends 1 MiB pieces until their total exceeds the limit, whatever its value.
    for (qsizetype sent = 0; sent <= SystemNowPlaying::kMaxLineBytes; sent += filler.size())
        np.consume(filler);
    // First comes the tail of the overlong line with its line feed, then a good line in the same
    // chunk.
    np.consume(filler + R"("})" "\n" + itemLine("After"));
    ASSERT_TRUE(test::spinUntil([&] { return np.latest().has_value(); }));
    EXPECT_EQ(np.latest()->title, "After");
}

TEST_F(SystemNowPlayingTest, LinesStillOnTheirWayAfterStopAreDropped)
{
    SystemNowPlaying np(options());
    np.consume(itemLine("Late"));
    np.stop(); // before the main thread has taken the line
    // Gives the line that was under way its chance to arrive, so that a missing check would show
    // here.
    test::spinFor(50);
    EXPECT_FALSE(np.latest().has_value()) << "a stopped stream does not come back";
    np.consume(itemLine("New")); // the next stream's lines count again
    EXPECT_TRUE(test::spinUntil([&] { return np.latest().has_value(); }));
}

// When the store is full, a new picture clears all the old ones instead of pushing out the oldest,
// so the count falls to 1.
TEST_F(SystemNowPlayingTest, ArtworkStoreIsEmptiedWhenFull)
{
    SystemNowPlaying np(options());
    const QByteArray art = pngBase64(8, 8);
    QByteArray chunk;
    for (int hash = 1; hash <= SystemNowPlaying::kArtworkLimit; ++hash)
        chunk += itemLine("Song", hash, art);
    np.consume(chunk);
    ASSERT_TRUE(test::spinUntil([&] { return np.artworkCount() == SystemNowPlaying::kArtworkLimit; }));
    // Hash 99 has to be a new one, so the artwork limit must stay below 99 for this test to mean
    // anything.
    np.consume(itemLine("Song", 99, art));
    ASSERT_TRUE(test::spinUntil([&] { return !np.image(99).isNull(); }));
    EXPECT_EQ(np.artworkCount(), 1);
    EXPECT_TRUE(np.image(1).isNull());
}

// Between lines the position is worked out from the last elapsed time plus the time since. It
// starts at 100, is 100.5 after 0.5 s, and would be 102.5 after 2.5 s but for the duration of 101.
TEST_F(SystemNowPlayingTest, TrackGoesStaleAndMovesOnWithTheClock)
{
    SystemNowPlaying np(options());
    np.consume(R"({"title":"Song","artist":"Ann","duration":101,"elapsed":100,"playing":1,"bundle":"vlc","parent":null,"artHash":4})" "\n");
    ASSERT_TRUE(test::spinUntil([&] { return np.latest().has_value(); }));
    EXPECT_EQ(np.track()->position, 100);
    clock.advance(0.5);
    EXPECT_EQ(np.track()->position, 100.5);
    clock.advance(2);
    EXPECT_EQ(np.track()->position, 101) << "capped at the duration";
    EXPECT_EQ(np.track()->id, "vlc|Song|Ann");
    // The steps of 0.5, 2 and 3.5 s add up to 6 s since the only line.
    clock.advance(3.5);
    EXPECT_FALSE(np.track().has_value()) << "6 s without a line";
    EXPECT_TRUE(np.latest().has_value()) << "latest stays set; it is only stale";
}

// The fake prints one line and exits, so each later call to ensureRunning finds the stream ended
// and has just the 5 second rule to hold it back.
TEST_F(SystemNowPlayingTest, StartsPerlWithTheProgramAndRestartsAtMostEveryFiveSeconds)
{
    test::LogCapture log;
    SystemNowPlaying np(options(fakePerl(R"(echo '{"title":"From perl","playing":1}')")));
    np.ensureRunning();
    ASSERT_TRUE(test::spinUntil([&] { return np.latest() && np.latest()->title == "From perl"; }, 10000));
    // The script writes a NUL after each argument, so the split leaves an empty entry at the end.
    // That is why at least four entries are asked for, not exactly four.
    const QList<QByteArray> args = read("args").split('\0');
    ASSERT_GE(args.size(), 4);
    EXPECT_EQ(args[0], "-e");
    EXPECT_EQ(QString::fromUtf8(args[1]), SystemNowPlaying::perlProgram());
    // Comparing with the written-out text as well catches a change to the program itself, which
    // the check against perlProgram() would let pass.
    EXPECT_EQ(QString::fromUtf8(args[1]),
              "use DynaLoader; my $l = DynaLoader::dl_load_file($ARGV[0], 0) or die DynaLoader::dl_error();\n"
              "my $s = DynaLoader::dl_find_symbol($l, $ARGV[1]) or die \"missing $ARGV[1]\";\n"
              "DynaLoader::dl_install_xsub(\"main::f\", $s); main::f();");
    EXPECT_EQ(QString::fromUtf8(args[2]), library);
    EXPECT_EQ(args[3], "np_stream");

    // The fake has ended: the next start waits until 5 s after the previous one.
    clock.advance(4.9);
    // At 4.9 s the call must do nothing. The further 0.1 s below reaches the 5 s after which a
    // start is allowed.
    np.ensureRunning();
    test::spinFor(300);
    EXPECT_EQ(starts(), 1);
    clock.advance(0.1);
    // Asked again until the ended fake has been reaped, as the poll cycle would.
    EXPECT_TRUE(test::spinUntil([&] { np.ensureRunning(); return starts() == 2; }, 10000));
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(SystemNowPlayingTest, ARunningStreamIsKeptAndStopEndsIt)
{
    // The exec makes sleep take the place of the shell, so ending the process ends the sleep
    // itself and leaves no child behind.
    SystemNowPlaying np(options(fakePerl(R"(echo '{"title":"Long","playing":1}'; exec sleep 30)")));
    np.ensureRunning();
    ASSERT_TRUE(test::spinUntil([&] { return np.latest().has_value(); }, 10000));
    // A minute is well past the 5 second wait, so only the running process can be what prevents a
    // second start.
    clock.advance(60);
    np.ensureRunning();
    test::spinFor(300);
    EXPECT_EQ(starts(), 1) << "still running: nothing new starts";
    np.stop();
    EXPECT_FALSE(np.latest().has_value());
    // The clock already stands 60 s after the first start, so the wait doesn't delay this one.
    np.ensureRunning();
    EXPECT_TRUE(test::spinUntil([&] { return starts() == 2; }, 10000));
}

TEST_F(SystemNowPlayingTest, LaunchFailureIsLoggedAndRetriedAfterFiveSeconds)
{
    test::LogCapture log;
    SystemNowPlaying np(options(dir.filePath(QStringLiteral("no-such-perl"))));
    np.ensureRunning();
    // The failed launch counts as an attempt, so a second call at the same time neither tries nor
    // logs again.
    np.ensureRunning();
    // Checked without running the event loop, so the failure must be logged before ensureRunning
    // returns.
    ASSERT_EQ(log.lines(), QStringList{"Quillfeed failed to start: No such file or directory"});
    clock.advance(5);
    np.ensureRunning();
    EXPECT_EQ(log.lines().size(), 2);
}

TEST_F(SystemNowPlayingTest, AbsentLibraryStartsNothingAndLogsNothing)
{
    test::LogCapture log;
    // The fake perl would work, which leaves the missing library as the only reason that nothing
    // starts.
    SystemNowPlaying::Options o = options(fakePerl("echo '{\"title\":\"x\"}'"));
    o.libraryPath = dir.filePath(QStringLiteral("missing.so"));
    SystemNowPlaying np(o);
    np.ensureRunning();
    np.send(QStringLiteral("toggle"));
    test::spinFor(300);
    EXPECT_EQ(starts(), 0);
    EXPECT_FALSE(np.track().has_value());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(SystemNowPlayingTest, CommandsCarryTheirNameAndShortestNumber)
{
    // Put into the test's own environment, which child processes inherit. A command without a
    // number must remove it, or it would pass on a stale value.
    qputenv("NP_ARG", "stale");
    SystemNowPlaying np(options(fakePerl("")));
    np.send(QStringLiteral("seek"), 42);
    // The script writes args before it adds to starts, so args is complete once the count has
    // risen. Waiting for each start also keeps the later commands from overtaking one another in
    // the recorded file.
    ASSERT_TRUE(test::spinUntil([&] { return starts() == 1; }, 10000));
    const QList<QByteArray> args = read("args").split('\0');
    ASSERT_GE(args.size(), 4);
    EXPECT_EQ(args[0], "-e");
    EXPECT_EQ(QString::fromUtf8(args[1]), SystemNowPlaying::perlProgram());
    EXPECT_EQ(QString::fromUtf8(args[2]), library);
    // Commands use the same perl program and library as the stream and differ in the function
    // name.
    EXPECT_EQ(args[3], "np_command");
    np.send(QStringLiteral("seek"), 61.5);
    ASSERT_TRUE(test::spinUntil([&] { return starts() == 2; }, 10000));
    np.send(QStringLiteral("toggle"));
    ASSERT_TRUE(test::spinUntil([&] { return starts() == 3; }, 10000));
    // A started process may not have written its line yet.
    test::spinUntil([&] { return read("commands").count('\n') == 3; }, 10000);
    qunsetenv("NP_ARG");
    // Whole numbers keep one decimal, so 42 becomes 42.0, and toggle shows that the stale NP_ARG
    // was taken out.
    EXPECT_EQ(read("commands"), "seek|42.0\nseek|61.5\ntoggle|unset\n");
}

namespace {
// Knows only the bundle "vlc". Any other name gets no display name and a null icon, which leads
// the client to its fallbacks.
struct FakeWorkspace : Workspace {
    std::optional<QString> displayName(const QString &bundle) override
    {
        if (bundle == "vlc")
            return QStringLiteral("VLC media player.app");
        return std::nullopt;
    }
    QImage icon(const QString &bundle) override
    {
        return bundle == "vlc" ? QImage(16, 16, QImage::Format_RGB32) : QImage();
    }
    void activate(const QString &bundle) override { activated << bundle; }
    QStringList activated;
};
} // namespace

TEST(SystemNowPlayingWorkspace, NamesIconsAndActivation)
{
    FakeWorkspace ws;
    // The ".app" ending is dropped from the display name.
    EXPECT_EQ(SystemNowPlaying::appName(QStringLiteral("vlc"), ws), "VLC media player");
    // With no display name, the last part of the bundle is used with a capital first letter. Icons
    // have no such fallback, as the null image below shows.
    EXPECT_EQ(SystemNowPlaying::appName(QStringLiteral("com.example.fooplayer"), ws), "Fooplayer");
    EXPECT_EQ(SystemNowPlaying::appIcon(QStringLiteral("vlc"), ws).size(), QSize(16, 16));
    EXPECT_TRUE(SystemNowPlaying::appIcon(QStringLiteral("com.example.fooplayer"), ws).isNull());
    SystemNowPlaying::activate(QStringLiteral("vlc"), ws);
    EXPECT_EQ(ws.activated, QStringList{"vlc"});
}
