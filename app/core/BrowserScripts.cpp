// The browser script texts, character for character (line feeds, four-space indents, no final
// line feed). Everything placed inside a string literal goes through ScriptText::escaped.
#include "core/BrowserScripts.h"

#include <QStringList>

#include "core/ScriptText.h"

namespace velmora::BrowserScripts {

namespace {
// Builds scripts in two layers: JavaScript that works on the page's media element, and AppleScript
// that walks windows and tabs and runs it there. The page scripts share pickFunction, so a command
// looks for its element by the same rule as the scan that reported it. scanScript() and
// controlScript() escape the page script once and pass it to runJS(), which expects it escaped.
// The kind sets the application name, the tab identity and the run statement; anything but chrome
// is treated as Safari.
bool isChrome(MediaSource kind) { return kind == MediaSource::chrome; }

QString quoted(const QString &text) { return QLatin1Char('"') + ScriptText::escaped(text) + QLatin1Char('"'); }

QString lines(const QStringList &list) { return list.join(QLatin1Char('\n')); }

// The element choice shared by every page script: unmuted, audible, started media; a playing
// one beats a paused pick, a longer one wins in the same paused state.
const QString pickFunction = QStringLiteral(
    R"JS(function pk(){var ms=[].slice.call(document.querySelectorAll('video,audio'));var b=null;ms.forEach(function(m){if(m.muted||m.volume===0)return;if(m.paused&&!(m.currentTime>0))return;if(!b||(!m.paused&&b.paused)||((m.duration||0)>(b.duration||0)&&m.paused===b.paused))b=m;});return b;})JS");

// The opening of the play/pause and seek scripts: the chosen element, else the first one.
QString pickOrFirst()
{
    // The fallback matters when pk() finds nothing, for example when the sole video is paused at 0
    // seconds: play can then still start it. The function is left open here, so each caller adds
    // its action on v and the closing "})()".
    return QStringLiteral("(function(){") + pickFunction
        + QStringLiteral("var v=pk()||document.querySelector('video,audio');if(!v)return;");
}
} // namespace

QString appName(MediaSource kind)
{
    return isChrome(kind) ? QStringLiteral("Google Chrome") : QStringLiteral("Safari");
}

QString bundleID(MediaSource kind)
{
    return isChrome(kind) ? QStringLiteral("com.google.Chrome") : QStringLiteral("com.apple.Safari");
}

QString tabIdentity(MediaSource kind)
{
    // A Chrome id belongs to the tab, while a Safari tab is known by its address: after it moves
    // to another page the old identity no longer matches, and two tabs at one address look the
    // same. The cast to string lets the id be joined into a record and compared with quoted text.
    return isChrome(kind) ? QStringLiteral("(id of t as string)") : QStringLiteral("(URL of t)");
}

QString runJS(MediaSource kind, const QString &escapedScript, const QString &tabVar)
{
    // The script goes between the quotes as it stands: an unescaped quote would end the literal
    // early, and escaping a second time would change the script.
    const QString literal = QLatin1Char('"') + escapedScript + QLatin1Char('"');
    if (isChrome(kind))
        return QStringLiteral("execute ") + tabVar + QStringLiteral(" javascript ") + literal;
    return QStringLiteral("do JavaScript ") + literal + QStringLiteral(" in ") + tabVar;
}

QString scanScript(MediaSource kind)
{
    // The try block sits inside the tab loop, so a tab that fails does not end the scan. A page
    // without chosen media returns an empty string and adds no record. "NOJS" is answered only
    // when no tab gave a record; with one readable tab and one blocked tab, the record is returned
    // and the block goes unreported. The order of identity, address and JSON is what
    // BrowserScan::parse() relies on.
    return lines({
        QStringLiteral("set out to \"\""),
        QStringLiteral("set jsBlocked to false"),
        QStringLiteral("tell application \"") + appName(kind) + QLatin1Char('"'),
        QStringLiteral("    repeat with w in windows"),
        QStringLiteral("        repeat with t in tabs of w"),
        QStringLiteral("            try"),
        QStringLiteral("                set r to ") + runJS(kind, ScriptText::escaped(scanJS()), QStringLiteral("t")),
        QStringLiteral("                if (class of r is text) and (r is not \"\") then"),
        QStringLiteral("                    set out to out & ") + tabIdentity(kind)
            + QStringLiteral(" & (string id 31) & (URL of t) & (string id 31) & r & (string id 30)"),
        QStringLiteral("                end if"),
        QStringLiteral("            on error errMsg number errNum"),
        QStringLiteral("                if errNum is 12 or errMsg contains \"JavaScript\" then set jsBlocked to true"),
        QStringLiteral("            end try"),
        QStringLiteral("        end repeat"),
        QStringLiteral("    end repeat"),
        QStringLiteral("end tell"),
        QStringLiteral("if out is \"\" and jsBlocked then return \"NOJS\""),
        QStringLiteral("return out"),
    });
}

QString controlScript(MediaSource kind, const QString &tabID, const QString &pageScript)
{
    // The return ends the search after the first match, so a second tab with the same identity is
    // left alone. It comes after the page script, so "ok" means that the statement ran without an
    // error; an error is swallowed by the try and the loop goes on. tabID passes through quoted(),
    // so a quote inside it cannot break the script.
    return lines({
        QStringLiteral("tell application \"") + appName(kind) + QLatin1Char('"'),
        QStringLiteral("    repeat with w in windows"),
        QStringLiteral("        repeat with t in tabs of w"),
        QStringLiteral("            try"),
        QStringLiteral("                if ") + tabIdentity(kind) + QStringLiteral(" is ") + quoted(tabID) + QStringLiteral(" then"),
        QStringLiteral("                    ") + runJS(kind, ScriptText::escaped(pageScript), QStringLiteral("t")),
        QStringLiteral("                    return \"ok\""),
        QStringLiteral("                end if"),
        QStringLiteral("            end try"),
        QStringLiteral("        end repeat"),
        QStringLiteral("    end repeat"),
        QStringLiteral("end tell"),
    });
}

QString showTabScript(MediaSource kind, const QString &tabID)
{
    // Chrome selects a tab by its position, counted from 1, and Safari by the tab itself.
    const QString select = isChrome(kind) ? QStringLiteral("set active tab index of w to j")
                                          : QStringLiteral("set current tab of w to t");
    // The counter j goes up before the try block, so it stays right even when an earlier tab
    // raised an error: the third tab is always 3. If no tab matches, the last activate still
    // brings the browser forward, but without "ok".
    return lines({
        QStringLiteral("tell application \"") + appName(kind) + QLatin1Char('"'),
        QStringLiteral("    repeat with w in windows"),
        QStringLiteral("        set j to 0"),
        QStringLiteral("        repeat with t in tabs of w"),
        QStringLiteral("            set j to j + 1"),
        QStringLiteral("            try"),
        QStringLiteral("                if ") + tabIdentity(kind) + QStringLiteral(" is ") + quoted(tabID) + QStringLiteral(" then"),
        QStringLiteral("                    ") + select,
        QStringLiteral("                    set index of w to 1"),
        QStringLiteral("                    activate"),
        QStringLiteral("                    return \"ok\""),
        QStringLiteral("                end if"),
        QStringLiteral("            end try"),
        QStringLiteral("        end repeat"),
        QStringLiteral("    end repeat"),
        QStringLiteral("    activate"),
        QStringLiteral("end tell"),
    });
}

QString scanJS()
{
    // Media session metadata comes first, and the page's own title, preview image and channel name
    // fill the gaps. The duration is checked because a live stream's is infinite, which JSON
    // cannot hold; it is sent as 0. The keys t, a, al, art, yt, d, p and playing are those
    // BrowserScan reads, so both sides must change together.
    return QStringLiteral("(function(){") + pickFunction + QStringLiteral(
        R"JS(var v=pk();if(!v)return '';var md=navigator.mediaSession&&navigator.mediaSession.metadata;var art='';if(md&&md.artwork&&md.artwork.length)art=md.artwork[md.artwork.length-1].src;if(!art){var og=document.querySelector('meta[property="og:image"]');if(og)art=og.content;}var y=location.href.match(/[?&]v=([\w-]+)/);var t=(md&&md.title)||document.title.replace(/ - YouTube( Music)?$/,'');var a=(md&&md.artist)||'';if(!a){var e=document.querySelector('ytd-video-owner-renderer #channel-name a')||document.querySelector('.ytmusic-player-bar .byline');if(e)a=e.textContent.trim();}return JSON.stringify({t:t,a:a,al:(md&&md.album)||'',art:art,yt:y?y[1]:'',d:isFinite(v.duration)?v.duration:0,p:v.currentTime||0,playing:!v.paused&&!v.ended});})())JS");
}

QString playPauseJS()
{
    // The paused state is read in the page as the script runs, so the toggle does not depend on
    // the age of the last scan.
    return pickOrFirst() + QStringLiteral("v.paused?v.play():v.pause();})()");
}

QString nextJS()
{
    // The site's own button wins when present. Otherwise the element skips 10 seconds but stops
    // half a second before the end: at 195 of 200 seconds it goes to 199.5. With an unknown
    // duration, 1e9 stands in, so the cap has no effect.
    return QStringLiteral(
               "(function(){var b=document.querySelector('.ytp-next-button')||document.querySelector('.ytmusic-player-bar .next-button');if(b){b.click();return;}")
        + pickFunction + QStringLiteral("var v=pk();if(v)v.currentTime=Math.min((v.duration||1e9)-0.5,v.currentTime+10);})()");
}

QString previousJS()
{
    // Without a site button this goes back 10 seconds, no lower than 0: from 25 to 15, from 4 to
    // 0. Unlike play and seek, it does nothing when pk() finds no element.
    return QStringLiteral(
               "(function(){var b=document.querySelector('.ytp-prev-button')||document.querySelector('.ytmusic-player-bar .previous-button');if(b){b.click();return;}")
        + pickFunction + QStringLiteral("var v=pk();if(v)v.currentTime=Math.max(0,v.currentTime-10);})()");
}

QString seekJS(double seconds)
{
    return pickOrFirst() + QStringLiteral("v.currentTime=") + ScriptText::wholeSeconds(seconds) + QStringLiteral(";})()");
}

} // namespace velmora::BrowserScripts
