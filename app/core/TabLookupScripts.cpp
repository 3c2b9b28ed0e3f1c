// The tab look-up texts. Only the application name is placed inside a string literal, escaped.
#include "core/TabLookupScripts.h"

#include <QStringList>

#include "core/ScriptText.h"

namespace velmora::TabLookupScripts {

namespace {
// Builds AppleScript source as lists of lines joined by line feeds. tabList and playingTab share
// the tell line and the same walk over windows and tabs; the first returns every tab as text, the
// second runs pageScript in each tab and returns one address. The safariDialect flag changes only
// the words that differ between browsers, not the structure.
QString tellLine(const QString &appName)
{
    return QStringLiteral("tell application \"") + ScriptText::escaped(appName) + QLatin1Char('"');
}
} // namespace

QString tabList(const QString &appName, bool safariDialect)
{
    // Used inside the loop below, where t is the current tab.
    const QString title = safariDialect ? QStringLiteral("(name of t)") : QStringLiteral("(title of t)");
    // Characters 31 and 30 end the address and the title; hostOfMatchingTab splits on the same
    // two, so both sides must change together.
    return QStringList{
        QStringLiteral("set out to \"\""),
        tellLine(appName),
        QStringLiteral("  repeat with w in windows"),
        QStringLiteral("    repeat with t in tabs of w"),
        QStringLiteral("      set out to out & (URL of t) & (string id 31) & ") + title + QStringLiteral(" & (string id 30)"),
        QStringLiteral("    end repeat"),
        QStringLiteral("  end repeat"),
        QStringLiteral("end tell"),
        QStringLiteral("return out"),
    }.join(QLatin1Char('\n'));
}

QString playingTab(const QString &appName, bool safariDialect)
{
    // The page script goes in without escaping, so it must stay free of double quotes and
    // backslashes, or the AppleScript literal would end early or change.
    const QString literal = QLatin1Char('"') + pageScript() + QLatin1Char('"'); // unchanged: no quote inside
    const QString run = safariDialect ? QStringLiteral("do JavaScript ") + literal + QStringLiteral(" in t")
                                      : QStringLiteral("execute t javascript ") + literal;
    // The try block sits inside the loop, so a tab that refuses the script is passed over and the
    // walk goes on. The tests for an empty variable keep the first hit of each kind, and a playing
    // tab wins over a started one even when it comes later.
    return QStringList{
        QStringLiteral("set playingURL to \"\""),
        QStringLiteral("set startedURL to \"\""),
        tellLine(appName),
        QStringLiteral("  repeat with w in windows"),
        QStringLiteral("    repeat with t in tabs of w"),
        QStringLiteral("      try"),
        QStringLiteral("        set r to (") + run + QStringLiteral(") as string"),
        QStringLiteral("        if r is \"P\" and playingURL is \"\" then set playingURL to URL of t"),
        QStringLiteral("        if r is \"L\" and startedURL is \"\" then set startedURL to URL of t"),
        QStringLiteral("      end try"),
        QStringLiteral("    end repeat"),
        QStringLiteral("  end repeat"),
        QStringLiteral("end tell"),
        QStringLiteral("if playingURL is not \"\" then return playingURL"),
        QStringLiteral("return startedURL"),
    }.join(QLatin1Char('\n'));
}

// The element list is copied into a real array because a NodeList has no some method. Playing is
// tested before started, so a page with one paused and one running video answers P. A video paused
// at 12 seconds answers L, one never started answers the empty string.
QString pageScript()
{
    return QStringLiteral(
        "(function(){var m=[].slice.call(document.querySelectorAll('video,audio'));"
        "if(m.some(function(x){return !x.paused&&!x.ended}))return 'P';"
        "if(m.some(function(x){return x.currentTime>0}))return 'L';return ''})()");
}

} // namespace velmora::TabLookupScripts
