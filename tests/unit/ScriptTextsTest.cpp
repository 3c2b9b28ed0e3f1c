// Every AppleScript and page script Velmora sends, held character for character against the
// texts kept in GoldenScripts.h, and the escaping of what goes inside a string literal.
#include <gtest/gtest.h>

#include "GoldenScripts.h"
#include "core/BrowserScripts.h"
#include "core/ScriptText.h"
#include "core/SpotifyScripts.h"

using namespace velmora;

namespace {
// Reads the AppleScript string literal that starts right after `opening` in `script`, undoing
// its escapes, as AppleScript itself would.
QString literalAfter(const QString &script, const QString &opening)
{
    // The first match counts, so `opening` must not occur earlier in the script. The two bracketed
    // markers are returned in place of a value, so a broken script shows up as a readable mismatch
    // in the comparison.
    qsizetype i = script.indexOf(opening);
    if (i < 0)
        return QStringLiteral("<no literal>");
    QString value;
    // `opening` has to end with the quote that starts the literal, because reading begins at the
    // character right after it.
    for (i += opening.size(); i < script.size(); ++i) {
        const QChar c = script[i];
        if (c == QLatin1Char('"'))
            return value;
        if (c == QLatin1Char('\\') && i + 1 < script.size())
            ++i; // an escaped character stands for itself
        value += script[i];
    }
    return QStringLiteral("<unterminated>");
}
} // namespace

TEST(SpotifyScriptsTest, ReadScriptIsExact)
{
    EXPECT_EQ(SpotifyScripts::readScript(), golden::spotifyRead);
    EXPECT_FALSE(SpotifyScripts::readScript().endsWith(QLatin1Char('\n')));
}

TEST(SpotifyScriptsTest, Commands)
{
    struct Row { const char *name; SpotifyCommand command; const char *script; };
    const Row rows[] = {
        {"play or pause", SpotifyCommand::playPause(), "tell application \"Spotify\" to playpause"},
        {"next", SpotifyCommand::next(), "tell application \"Spotify\" to next track"},
        {"previous", SpotifyCommand::previous(), "tell application \"Spotify\" to previous track"},
        {"seek truncates", SpotifyCommand::seek(61.9), "tell application \"Spotify\" to set player position to 61"},
        {"seek whole", SpotifyCommand::seek(200), "tell application \"Spotify\" to set player position to 200"},
        {"seek just below zero", SpotifyCommand::seek(-0.5), "tell application \"Spotify\" to set player position to 0"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(SpotifyScripts::commandScript(row.command), QString::fromUtf8(row.script)) << row.name;
}

TEST(BrowserScriptsTest, ScanScriptsCarryTheEscapedPageScript)
{
    EXPECT_EQ(BrowserScripts::scanJS(), golden::scanPage);
    const QString page = golden::scanPageEscaped;
    // The golden text holds "..." where the page script goes. It is copied into a new QString
    // first because replace() changes the string it is called on.
    EXPECT_EQ(BrowserScripts::scanScript(MediaSource::chrome), QString(golden::chromeScan).replace(QStringLiteral("..."), page));
    EXPECT_EQ(BrowserScripts::scanScript(MediaSource::safari), QString(golden::safariScan).replace(QStringLiteral("..."), page));
    // The page script reaches the browser unchanged once AppleScript reads the literal.
    EXPECT_EQ(literalAfter(BrowserScripts::scanScript(MediaSource::chrome), QStringLiteral("javascript \"")), golden::scanPage);
}

TEST(BrowserScriptsTest, ControlAndShowTabScripts)
{
    // X and S contain nothing to escape, so this test fixes only the wording around them. Quotes
    // and backslashes in the same places are covered by QuotesAndBackslashesArriveIntact.
    const QString x = QStringLiteral("X"), s = QStringLiteral("S");
    EXPECT_EQ(BrowserScripts::controlScript(MediaSource::chrome, x, s), golden::chromeControl);
    EXPECT_EQ(BrowserScripts::controlScript(MediaSource::safari, x, s), golden::safariControl);
    EXPECT_EQ(BrowserScripts::showTabScript(MediaSource::chrome, x), golden::chromeShowTab);
    EXPECT_EQ(BrowserScripts::showTabScript(MediaSource::safari, x), golden::safariShowTab);
}

TEST(BrowserScriptsTest, PageScriptsOfTheCommands)
{
    EXPECT_EQ(BrowserScripts::playPauseJS(), golden::playPause);
    EXPECT_EQ(BrowserScripts::nextJS(), golden::next);
    EXPECT_EQ(BrowserScripts::previousJS(), golden::previous);
    // Both seeks share one beginning and differ only in the assignment at the end, where 42.7 is
    // cut to 42.
    EXPECT_EQ(BrowserScripts::seekJS(42.7), golden::seekHead + QStringLiteral("v.currentTime=42;})()"));
    EXPECT_EQ(BrowserScripts::seekJS(0), golden::seekHead + QStringLiteral("v.currentTime=0;})()"));
}

TEST(BrowserScriptsTest, RunStatementPerBrowser)
{
    // The two browsers take the parts in a different order: Chrome names the tab before the page
    // script, Safari after it. The tab is passed in as a name, so a second value, tab2, shows that
    // it is not fixed in the text.
    EXPECT_EQ(BrowserScripts::runJS(MediaSource::chrome, QStringLiteral("go()"), QStringLiteral("t")),
              QStringLiteral("execute t javascript \"go()\""));
    EXPECT_EQ(BrowserScripts::runJS(MediaSource::safari, QStringLiteral("go()"), QStringLiteral("t")),
              QStringLiteral("do JavaScript \"go()\" in t"));
    EXPECT_EQ(BrowserScripts::runJS(MediaSource::safari, QStringLiteral("x"), QStringLiteral("tab2")),
              QStringLiteral("do JavaScript \"x\" in tab2"));
}

TEST(BrowserScriptsTest, QuotesAndBackslashesArriveIntact)
{
    // The four characters a, backslash, quote, b become six, since the backslash and the quote
    // each get one backslash in front. Escaping the quote first and the backslashes afterwards
    // would double the backslash that was just added.
    EXPECT_EQ(ScriptText::escaped(QStringLiteral("a\\\"b")), QStringLiteral("a\\\\\\\"b"));

    // Both texts end with a backslash on purpose. Left unescaped, it would take the closing quote
    // with it, and the literal would run on into the rest of the script.
    const QString tab = QStringLiteral("https://x.test/?q=\"hi\"&p=C:\\dir\\");
    const QString page = QStringLiteral("alert(\"\\\\\"); end\\");
    for (MediaSource kind : {MediaSource::chrome, MediaSource::safari}) {
        const QString identity = BrowserScripts::tabIdentity(kind) + QStringLiteral(" is \"");
        const QString control = BrowserScripts::controlScript(kind, tab, page);
        EXPECT_EQ(literalAfter(control, identity), tab) << rawValue(kind).toStdString();
        // The word before the page script is spelt differently for each browser, and the search
        // for it is case sensitive.
        const QString run = kind == MediaSource::chrome ? QStringLiteral("javascript \"") : QStringLiteral("JavaScript \"");
        EXPECT_EQ(literalAfter(control, run), page) << rawValue(kind).toStdString();
        EXPECT_EQ(literalAfter(BrowserScripts::showTabScript(kind, tab), identity), tab) << rawValue(kind).toStdString();
    }
}
