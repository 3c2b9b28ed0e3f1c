// Browser scans, commands and tab look-ups through the real external script runner (macOS), with
// a fake osascript that keeps the script it was given and answers like a browser would.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>

#include "platform/TabLookup.h"
#include "sources/macos/BrowserBridge.h"
#include "support/LogCapture.h"
#include "support/Wait.h"

using namespace velmora;

namespace {
// Puts a shell script in the place of osascript, so that scans, commands and tab look-ups start a
// real process without any browser. The fake first saves the script from its standard input, which
// tests compare with what BrowserScripts builds, and then gives the answer the test chose. The
// path to osascript is shared state, so TearDown lets the browser queue run dry before it puts the
// real one back. The file holds only the last script, so a command's script is looked at before
// the next is sent.
class BrowserOsascriptTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        OSA::browserQueue().waitUntilIdle();
        OSA::setOsascriptPath(QStringLiteral("/usr/bin/osascript"));
    }

    // A fake osascript that saves its standard input to `received` and then runs `answer`.
    void fakeOsascript(const QByteArray &answer)
    {
        const QString path = dir.filePath(QStringLiteral("osascript"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Leaves with 9 unless the first argument is "-", osascript's way to read from standard
        // input. The script is saved before the answer runs, so an answer can look into it.
        f.write("#!/bin/sh\n[ \"$1\" = - ] || exit 9\ncat > '" + received().toUtf8() + "'\n" + answer + "\n");
        // Closed before use, because a file still open for writing may be refused as a program.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        OSA::setOsascriptPath(path);
    }

    QString received() const { return dir.filePath(QStringLiteral("received.applescript")); }

    // Empty when no script arrived, so a comparison with a built script fails instead of passing
    // by chance.
    QString receivedScript() const
    {
        QFile f(received());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // A Chrome bridge that counts Chrome as running and notes the time-out of every run, which
    // still goes through the real OSA::runExternal.
    std::unique_ptr<BrowserBridge> chrome()
    {
        BrowserBridge::Environment env;
        env.isRunning = [](MediaSource) { return true; };
        // Noted before the run, so failed runs count too. The lock ends before the process starts
        // and is not held while it runs.
        env.runExternal = [this](const QString &source, double timeout) {
            {
                std::lock_guard lock(mutex);
                timeouts.push_back(timeout);
            }
            return OSA::runExternal(source, timeout);
        };
        return std::make_unique<BrowserBridge>(MediaSource::chrome, env);
    }

    // Without an answer this returns an empty result, the same as after an ordinary failed run, so
    // only the check in here tells the two apart.
    BrowserBridge::Result scan(BrowserBridge &bridge)
    {
        std::optional<BrowserBridge::Result> got;
        bridge.fetch([&](BrowserBridge::Result r) { got = r; });
        EXPECT_TRUE(test::spinUntil([&] { return got.has_value(); }, 10000));
        return got.value_or(BrowserBridge::Result{});
    }

    // Empties the list, so the next call gives only later runs.
    std::vector<double> takeTimeouts()
    {
        std::lock_guard lock(mutex);
        return std::exchange(timeouts, {});
    }

    QTemporaryDir dir;
    std::mutex mutex;
    std::vector<double> timeouts;
};
} // namespace

TEST_F(BrowserOsascriptTest, ChromeScanTravelsTheExternalRunner)
{
    // Two tabs answered: a YouTube video and a page without metadata.
    fakeOsascript(R"(printf '12\037https://www.youtube.com/watch?v=abc\037{"t":"(2) Song - x","a":"Chan","al":"","art":"","yt":"abc","d":200,"p":3.5,"playing":true}\036)"
                  R"(13\037https://www.radio.test/live\037{"t":"Live","a":"","al":"","art":"","yt":"","d":0,"p":9,"playing":false}\036\n')");
    // printf turns \037 and \036 into separator characters: the first parts tab id, address and
    // JSON, the second ends each tab's record.
    auto bridge = chrome();
    const BrowserBridge::Result result = scan(*bridge);

    EXPECT_EQ(receivedScript(), BrowserScripts::scanScript(MediaSource::chrome));
    // One run for the whole scan, whatever the number of tabs.
    EXPECT_EQ(takeTimeouts(), std::vector<double>{8});
    EXPECT_FALSE(result.problem.has_value());
    ASSERT_EQ(result.tracks.size(), 2);
    EXPECT_EQ(result.tracks[0].playerID(), QStringLiteral("chrome:12"));
    // The count in front of the title is dropped: "(2) Song - x" becomes "Song - x".
    EXPECT_EQ(result.tracks[0].name, QStringLiteral("Song - x"));
    // The page gave no artwork, so both addresses come from the video id "abc".
    EXPECT_EQ(result.tracks[0].artworkURLs.size(), 2);
    EXPECT_EQ(result.tracks[1].artist, QStringLiteral("radio.test"));
    EXPECT_FALSE(result.tracks[1].isPlaying);
}

TEST_F(BrowserOsascriptTest, ScanProblems)
{
    struct Row { const char *name; QByteArray answer; BrowserBridge::Result expected; const char *log; };
    // NOJS comes with exit status 0, so it is a problem to report but not a failed read, and
    // nothing is logged. Of the failed runs only the one with -1743 becomes notAllowed; the other
    // gives neither tracks nor a problem, just the log line.
    const Row rows[] = {
        {"JavaScript refused in every tab", "printf 'NOJS\\n'", {{}, PlayerState::needsBrowserJS(MediaSource::chrome)}, nullptr},
        {"automation refused", "printf 'execution error: Not authorised to send Apple events to Google Chrome. (-1743)\\n' >&2; exit 1",
         {{}, PlayerState::notAllowed(MediaSource::chrome)},
         "Google Chrome read failed: [\"error\": \"execution error: Not authorised to send Apple events to Google Chrome. (-1743)\n\"]"},
        {"other failure", "printf 'boom' >&2; exit 1", {}, "Google Chrome read failed: [\"error\": \"boom\"]"},
    };
    for (const Row &row : rows) {
        fakeOsascript(row.answer);
        // A new bridge for each row, so nothing remembered from one answer can colour the next.
        auto bridge = chrome();
        test::LogCapture log;
        EXPECT_EQ(scan(*bridge), row.expected) << row.name;
        EXPECT_EQ(log.lines(), row.log ? QStringList{QString::fromUtf8(row.log)} : QStringList{}) << row.name;
    }
}

TEST_F(BrowserOsascriptTest, CommandsTravelTheExternalRunner)
{
    fakeOsascript("echo ok");
    auto bridge = chrome();
    // The quote and the backslash show that the bridge hands the id to the script builder
    // unchanged.
    const QString tab = QStringLiteral("7\"\\x");

    bridge->control(tab, BrowserScripts::playPauseJS());
    // Commands are only queued by the call; the saved script is there once the queue is idle.
    OSA::browserQueue().waitUntilIdle();
    EXPECT_EQ(receivedScript(), BrowserScripts::controlScript(MediaSource::chrome, tab, BrowserScripts::playPauseJS()));

    bridge->seek(tab, 42.7);
    OSA::browserQueue().waitUntilIdle();
    // The target is cut to whole seconds, 42.7 to 42.
    EXPECT_EQ(receivedScript(), BrowserScripts::controlScript(MediaSource::chrome, tab, BrowserScripts::seekJS(42)));

    bridge->showTab(tab);
    OSA::browserQueue().waitUntilIdle();
    EXPECT_EQ(receivedScript(), BrowserScripts::showTabScript(MediaSource::chrome, tab));

    EXPECT_EQ(takeTimeouts(), (std::vector<double>{6, 6, 6}));
}

TEST_F(BrowserOsascriptTest, TabLookupAsksForTheTitledTabThenForThePlayingOne)
{
    // Answers the tab list with two tabs, and the playing-tab script with another page.
    fakeOsascript("if grep -q '(title of t)\\|(name of t)' '" + received().toUtf8() + "'; then "
                  "printf 'https://a.example/1\\037Other\\036https://www.youtube.com/w\\037My Song - YouTube\\036'; "
                  "else printf 'https://playing.example/x'; fi");
    const BrowserApp chrome = *tabBrowser(QStringLiteral("com.google.Chrome"));
    const BrowserApp safari = *tabBrowser(QStringLiteral("com.apple.Safari"));
    const auto titled = [](const QString &title) {
        Track t;
        t.source = MediaSource::system;
        t.name = title;
        return t;
    };
    // The spaces around the title are ignored and a part of the tab's title is enough: "My Song"
    // is found in "My Song - YouTube".
    EXPECT_EQ(TabLookup::host(chrome, titled(QStringLiteral(" My Song "))), QStringLiteral("www.youtube.com"));
    // The last script run was the tab list, so a match asks no second question.
    EXPECT_TRUE(receivedScript().contains(QStringLiteral("(title of t)")));
    // No tab has this title, so a second script asks for the playing tab, and its host is the
    // answer.
    EXPECT_EQ(TabLookup::host(chrome, titled(QStringLiteral("No such title"))), QStringLiteral("playing.example"));
    EXPECT_TRUE(receivedScript().contains(QStringLiteral("execute t javascript")));
    EXPECT_EQ(TabLookup::host(safari, titled(QStringLiteral(" \t"))), QStringLiteral("playing.example"))
        << "an empty title goes straight to the playing tab";
    EXPECT_TRUE(receivedScript().contains(QStringLiteral("do JavaScript")));

    fakeOsascript("echo 'execution error: Not allowed (-1743)' >&2; exit 1");
    // A refused look-up gives no host at all, not an empty one.
    EXPECT_EQ(TabLookup::host(chrome, titled(QStringLiteral("My Song"))), std::nullopt);
}
