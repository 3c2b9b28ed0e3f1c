// The page scripts run for real (under node) against a small stand-in for a page: which media
// element they choose, what the scan answers, and what the commands do to the element.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/BrowserScan.h"
#include "core/BrowserScripts.h"

using namespace velmora;

namespace {
// Builds document, navigator and location from the page description, runs the script and
// prints its result and the media elements' state afterwards.
const char *pageHarness = R"JS(
const fs = require('fs');
const page = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const script = fs.readFileSync(process.argv[3], 'utf8');
const media = (page.media || []).map(m => Object.assign({muted: false, volume: 1, paused: true, ended: false,
  currentTime: 0, duration: NaN, play() { this.paused = false; }, pause() { this.paused = true; }}, m,
  m.duration === 'Infinity' ? {duration: Infinity} : {}));  // live streams; JSON has no infinity
const others = page.selectors || {};
globalThis.document = {
  title: page.title || '',
  querySelectorAll: s => s === 'video,audio' ? media : [],
  querySelector: s => s === 'video,audio' ? (media[0] || null) : (others[s] || null),
};
globalThis.navigator = {mediaSession: page.session ? {metadata: page.session} : {}};
globalThis.location = {href: page.url || 'https://www.radio.test/live'};
const result = (0, eval)(script);
console.log(JSON.stringify({result: result === undefined ? null : result,
  media: media.map(m => ({paused: m.paused, currentTime: m.currentTime}))}));
)JS";

// Runs the browser scripts in a node process and checks what they answer and what they do to the
// page. A test describes a page as JSON; run writes it to disk beside the harness and the script,
// and returns the script's result with the media elements' state afterwards. scanAnswer keeps only
// the result, a string that some tests parse as JSON and one passes on to BrowserScan::parse. Each
// run is a new process, so nothing a script changes carries over to the next.
class PageScriptsTest : public ::testing::Test {
protected:
    // Runs `script` on the page; the harness's JSON answer.
    QJsonObject run(const QString &script, const QJsonObject &page)
    {
        // The order of the arguments matters: node puts the harness itself at argv[1], so the page
        // lands in argv[2] and the script in argv[3], where the harness reads them.
        const QString harness = write(QStringLiteral("harness.js"), pageHarness);
        const QString pageFile = write(QStringLiteral("page.json"), QJsonDocument(page).toJson());
        const QString scriptFile = write(QStringLiteral("script.js"), script.toUtf8());
        QProcess node;
        node.start(QStringLiteral("node"), {harness, pageFile, scriptFile});
        EXPECT_TRUE(node.waitForFinished(20000));
        EXPECT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
        // Output that is not JSON becomes an empty object, and scanAnswer then gives an empty
        // string. That looks like "no media", so the exit code check above is what tells a broken
        // script from a silent one.
        return QJsonDocument::fromJson(node.readAllStandardOutput()).object();
    }

    // What the scan answers in this page, as the browser would hand it back.
    QString scanAnswer(const QJsonObject &page) { return run(BrowserScripts::scanJS(), page).value("result").toString(); }

    QString write(const QString &name, const QByteArray &bytes)
    {
        // The QFile closes when write returns, which flushes the bytes before node is started.
        // Truncate lets one test call run repeatedly with the same three file names.
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return f.fileName();
    }

    QTemporaryDir dir;
};

// A media element; `extra` sets or overrides any other property.
QJsonObject element(bool paused, double currentTime, double duration, const QJsonObject &extra = {})
{
    QJsonObject m{{"paused", paused}, {"currentTime", currentTime}, {"duration", duration}};
    // insert replaces an existing key, so extra wins over the three arguments. The live stream row
    // passes duration 0 and overrides it with the text "Infinity", which the harness turns into
    // the real number.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        m.insert(it.key(), it.value());
    return m;
}
} // namespace

TEST_F(PageScriptsTest, PagesWithoutAudibleStartedMediaAnswerNothing)
{
    // The harness fills in the rest of an element: not muted, volume 1. A row therefore differs
    // from audible, started media only in what its name says.
    struct Row { const char *name; QJsonArray media; };
    const Row rows[] = {
        {"no media", {}},
        {"only muted", {element(false, 3, 100, {{"muted", true}})}},
        {"only at volume 0", {element(false, 3, 100, {{"volume", 0}})}},
        {"paused and never started", {element(true, 0, 100)}},
    };
    // The page has a title here, so a title alone must not be enough for an answer. A null and an
    // empty QString compare equal, so either passes.
    for (const Row &row : rows)
        EXPECT_EQ(scanAnswer({{"media", row.media}, {"title", "Page"}}), QString()) << row.name;
}

TEST_F(PageScriptsTest, ScanAnswerBecomesTheTrack)
{
    // A playing element without any metadata: the page title, the host as artist.
    const QString url = QStringLiteral("https://www.radio.test/live");
    const QString answer = scanAnswer({{"media", QJsonArray{element(false, 5, 100)}}, {"title", "(2) My Song"}, {"url", url}});
    // Builds one record as the parser expects it: three fields separated by character 31, closed
    // by character 30. The scan's answer is the last field.
    const BrowserResult r = BrowserScan::parse(MediaSource::chrome, QStringLiteral("9") + QChar(31) + url + QChar(31) + answer + QChar(30));
    ASSERT_EQ(r.tracks.size(), 1) << answer.toStdString();
    EXPECT_EQ(r.tracks[0].name, QStringLiteral("My Song"));
    EXPECT_EQ(r.tracks[0].artist, QStringLiteral("radio.test"));
    EXPECT_EQ(r.tracks[0].album, QString());
    EXPECT_TRUE(r.tracks[0].artworkURLs.isEmpty());
    EXPECT_DOUBLE_EQ(r.tracks[0].duration, 100);
    EXPECT_DOUBLE_EQ(r.tracks[0].position, 5);
    EXPECT_TRUE(r.tracks[0].isPlaying);
}

TEST_F(PageScriptsTest, YouTubeAndMediaSessionFields)
{
    // The selector keys must be exactly the strings the script queries, since the harness answers
    // null for others. The expected values show the clean-up: " - YouTube" is cut from the title,
    // "  Channel \n" is trimmed, and the id ends before "&t=3".
    const QJsonObject youtube{
        {"media", QJsonArray{element(false, 12, 213)}},
        {"title", "Video - YouTube"},
        {"url", "https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=3"},
        {"selectors", QJsonObject{{"meta[property=\"og:image\"]", QJsonObject{{"content", "https://i.test/og.jpg"}}},
                                  {"ytd-video-owner-renderer #channel-name a", QJsonObject{{"textContent", "  Channel \n"}}}}},
    };
    const QJsonObject fromYouTube = QJsonDocument::fromJson(scanAnswer(youtube).toUtf8()).object();
    // Compares the whole object, so a missing or an additional key fails too.
    EXPECT_EQ(fromYouTube, (QJsonObject{{"t", "Video"}, {"a", "Channel"}, {"al", ""}, {"art", "https://i.test/og.jpg"},
                                        {"yt", "dQw4w9WgXcQ"}, {"d", 213}, {"p", 12}, {"playing", true}}));

    // The page's own title, channel and picture stay in place, which makes this a test of
    // precedence: the session's values must win over them.
    QJsonObject session = youtube;
    session.insert("session", QJsonObject{{"title", "T"}, {"artist", "A"}, {"album", "L"},
                                          {"artwork", QJsonArray{QJsonObject{{"src", "s.png"}}, QJsonObject{{"src", "l.png"}}}}});
    const QJsonObject fromSession = QJsonDocument::fromJson(scanAnswer(session).toUtf8()).object();
    EXPECT_EQ(fromSession.value("t"), "T");
    EXPECT_EQ(fromSession.value("a"), "A");
    EXPECT_EQ(fromSession.value("al"), "L");
    EXPECT_EQ(fromSession.value("art"), "l.png") << "the last artwork entry";
}

TEST_F(PageScriptsTest, ElementChoice)
{
    // The durations differ within a row, so the reported one tells which element was chosen. In
    // the first row 100 means the playing element won, 500 would mean the paused one.
    struct Row { const char *name; QJsonArray media; double duration; bool playing; };
    const Row rows[] = {
        {"a playing one beats a longer paused one", {element(true, 10, 500), element(false, 1, 100)}, 100, true},
        {"the longer of two playing", {element(false, 1, 100), element(false, 1, 300)}, 300, true},
        {"muted ignored", {element(false, 1, 300, {{"muted", true}}), element(true, 4, 100)}, 100, false},
        {"live stream: no finite duration", {element(false, 1, 0, {{"duration", "Infinity"}})}, 0, true},
    };
    for (const Row &row : rows) {
        const QJsonObject answer = QJsonDocument::fromJson(scanAnswer({{"media", row.media}, {"title", "x"}}).toUtf8()).object();
        // The default of -1 separates a missing or null "d" from a real 0. JSON would write an
        // infinite duration as null, so the live stream row passes only if the script itself
        // answers 0.
        EXPECT_EQ(answer.value("d").toDouble(-1), row.duration) << row.name;
        EXPECT_EQ(answer.value("playing").toBool(), row.playing) << row.name;
    }
}

TEST_F(PageScriptsTest, CommandsActOnTheChosenElement)
{
    // Paused, but at 50 of 55 seconds, so it counts as started and can be chosen.
    const QJsonObject started{{"media", QJsonArray{element(true, 50, 55)}}};
    // Gives the state of the first element after the script ran; the pages used here have just
    // one.
    auto after = [&](const QString &script, const QJsonObject &page) { return run(script, page).value("media").toArray()[0].toObject(); };
    EXPECT_FALSE(after(BrowserScripts::playPauseJS(), started).value("paused").toBool()) << "a paused element plays";
    EXPECT_TRUE(after(BrowserScripts::playPauseJS(), {{"media", QJsonArray{element(false, 5, 55)}}}).value("paused").toBool());
    // From 50 the element lands half a second short of its end at 55.
    EXPECT_DOUBLE_EQ(after(BrowserScripts::nextJS(), started).value("currentTime").toDouble(), 54.5) << "not past the end";
    // The mirror case at the start: from 4 seconds the position stops at 0 and does not go
    // negative.
    EXPECT_DOUBLE_EQ(after(BrowserScripts::previousJS(), {{"media", QJsonArray{element(true, 4, 55)}}}).value("currentTime").toDouble(), 0);
    // The fraction is dropped, not rounded: 42.7 becomes 42, not 43.
    EXPECT_DOUBLE_EQ(after(BrowserScripts::seekJS(42.7), started).value("currentTime").toDouble(), 42);
}
