// The script texts exactly as Velmora sends them, kept apart from the code that builds them.
// "..." marks where the scan carries its escaped page script, X and S the tab and page script.
#pragma once
#include <QString>

namespace velmora::golden {

// Holds the expected AppleScript and page JavaScript for reading, scanning and controlling
// players, as constants in which every space and line break counts. Page scripts travel inside
// AppleScript strings, and replies come back as flat text with character 31 between fields and
// character 30 after each scan record. The scan and the command scripts carry the same pk
// function, so both choose a media element by the same rule. The Spotify read returns eight fields
// even when no track can be read, keeping the player state and filling the others with empty text
// or 0.
inline const QString spotifyRead = QStringLiteral(R"GOLD(set sep to (string id 31)
tell application "Spotify"
    set pstate to (player state as string)
    try
        set t to current track
        set tid to id of t
        set tn to name of t
        set ta to artist of t
        set tal to album of t
        set td to duration of t
        set tu to artwork url of t
        set posms to (player position * 1000) div 1
        return tid & sep & tn & sep & ta & sep & tal & sep & (td as string) & sep & tu & sep & pstate & sep & (posms as string)
    on error
        return "" & sep & "" & sep & "" & sep & "" & sep & "0" & sep & "" & sep & pstate & sep & "0"
    end try
end tell)GOLD");

// The try sits inside the tab loop, so a tab that fails is passed over and the others are still
// read. NOJS is returned only when no tab gave a record: with one tab blocked and one playing, the
// playing tab's record comes back.
inline const QString chromeScan = QStringLiteral(R"GOLD(set out to ""
set jsBlocked to false
tell application "Google Chrome"
    repeat with w in windows
        repeat with t in tabs of w
            try
                set r to execute t javascript "..."
                if (class of r is text) and (r is not "") then
                    set out to out & (id of t as string) & (string id 31) & (URL of t) & (string id 31) & r & (string id 30)
                end if
            on error errMsg number errNum
                if errNum is 12 or errMsg contains "JavaScript" then set jsBlocked to true
            end try
        end repeat
    end repeat
end tell
if out is "" and jsBlocked then return "NOJS"
return out)GOLD");

// The URL fills the first field as well as the second, so a record has the same three fields as
// Chrome's, and safariControl can find the tab by it.
inline const QString safariScan = QStringLiteral(R"GOLD(set out to ""
set jsBlocked to false
tell application "Safari"
    repeat with w in windows
        repeat with t in tabs of w
            try
                set r to do JavaScript "..." in t
                if (class of r is text) and (r is not "") then
                    set out to out & (URL of t) & (string id 31) & (URL of t) & (string id 31) & r & (string id 30)
                end if
            on error errMsg number errNum
                if errNum is 12 or errMsg contains "JavaScript" then set jsBlocked to true
            end try
        end repeat
    end repeat
end tell
if out is "" and jsBlocked then return "NOJS"
return out)GOLD");

// pk skips muted elements and paused ones still at 0. A playing element beats a paused one, and
// between two in the same state the longer wins: a playing 30 s clip is chosen over a paused 300 s
// song. With nothing to pick the result is '', which the scan drops. A duration that is not finite
// is reported as 0, because JSON has no number for it.
inline const QString scanPage = QStringLiteral(R"GOLD((function(){function pk(){var ms=[].slice.call(document.querySelectorAll('video,audio'));var b=null;ms.forEach(function(m){if(m.muted||m.volume===0)return;if(m.paused&&!(m.currentTime>0))return;if(!b||(!m.paused&&b.paused)||((m.duration||0)>(b.duration||0)&&m.paused===b.paused))b=m;});return b;}var v=pk();if(!v)return '';var md=navigator.mediaSession&&navigator.mediaSession.metadata;var art='';if(md&&md.artwork&&md.artwork.length)art=md.artwork[md.artwork.length-1].src;if(!art){var og=document.querySelector('meta[property="og:image"]');if(og)art=og.content;}var y=location.href.match(/[?&]v=([\w-]+)/);var t=(md&&md.title)||document.title.replace(/ - YouTube( Music)?$/,'');var a=(md&&md.artist)||'';if(!a){var e=document.querySelector('ytd-video-owner-renderer #channel-name a')||document.querySelector('.ytmusic-player-bar .byline');if(e)a=e.textContent.trim();}return JSON.stringify({t:t,a:a,al:(md&&md.album)||'',art:art,yt:y?y[1]:'',d:isFinite(v.duration)?v.duration:0,p:v.currentTime||0,playing:!v.paused&&!v.ended});})())GOLD");

// The same page script made fit for an AppleScript string: a backslash goes before each double
// quote and each backslash. That changes the quotes around og:image and the \w of the video id
// pattern; a bare quote would end the string early.
inline const QString scanPageEscaped = QStringLiteral(R"GOLD((function(){function pk(){var ms=[].slice.call(document.querySelectorAll('video,audio'));var b=null;ms.forEach(function(m){if(m.muted||m.volume===0)return;if(m.paused&&!(m.currentTime>0))return;if(!b||(!m.paused&&b.paused)||((m.duration||0)>(b.duration||0)&&m.paused===b.paused))b=m;});return b;}var v=pk();if(!v)return '';var md=navigator.mediaSession&&navigator.mediaSession.metadata;var art='';if(md&&md.artwork&&md.artwork.length)art=md.artwork[md.artwork.length-1].src;if(!art){var og=document.querySelector('meta[property=\"og:image\"]');if(og)art=og.content;}var y=location.href.match(/[?&]v=([\\w-]+)/);var t=(md&&md.title)||document.title.replace(/ - YouTube( Music)?$/,'');var a=(md&&md.artist)||'';if(!a){var e=document.querySelector('ytd-video-owner-renderer #channel-name a')||document.querySelector('.ytmusic-player-bar .byline');if(e)a=e.textContent.trim();}return JSON.stringify({t:t,a:a,al:(md&&md.album)||'',art:art,yt:y?y[1]:'',d:isFinite(v.duration)?v.duration:0,p:v.currentTime||0,playing:!v.paused&&!v.ended});})())GOLD");

// X is compared as text because the scan reports the tab id as text. The script returns "ok" at
// the matching tab; if no tab matches, it ends without it.
inline const QString chromeControl = QStringLiteral(R"GOLD(tell application "Google Chrome"
    repeat with w in windows
        repeat with t in tabs of w
            try
                if (id of t as string) is "X" then
                    execute t javascript "S"
                    return "ok"
                end if
            end try
        end repeat
    end repeat
end tell)GOLD");

// Chrome selects a tab by its number, counted from 1, so j goes up before the try and a tab that
// raises an error still counts. The last activate brings the browser forward even when the tab is
// gone.
inline const QString chromeShowTab = QStringLiteral(R"GOLD(tell application "Google Chrome"
    repeat with w in windows
        set j to 0
        repeat with t in tabs of w
            set j to j + 1
            try
                if (id of t as string) is "X" then
                    set active tab index of w to j
                    set index of w to 1
                    activate
                    return "ok"
                end if
            end try
        end repeat
    end repeat
    activate
end tell)GOLD");

// When pk finds nothing, the first video or audio element is taken instead, so a track paused at
// 0, which pk skips, can still be started.
inline const QString playPause = QStringLiteral(R"GOLD((function(){function pk(){var ms=[].slice.call(document.querySelectorAll('video,audio'));var b=null;ms.forEach(function(m){if(m.muted||m.volume===0)return;if(m.paused&&!(m.currentTime>0))return;if(!b||(!m.paused&&b.paused)||((m.duration||0)>(b.duration||0)&&m.paused===b.paused))b=m;});return b;}var v=pk()||document.querySelector('video,audio');if(!v)return;v.paused?v.play():v.pause();})())GOLD");

// The page's own next button comes first. Without one the position moves 10 s on, but stops half a
// second before the end: at 195 s of 200 it goes to 199.5, not 205. An unknown duration counts as
// 1e9, so it sets no practical limit.
inline const QString next = QStringLiteral(R"GOLD((function(){var b=document.querySelector('.ytp-next-button')||document.querySelector('.ytmusic-player-bar .next-button');if(b){b.click();return;}function pk(){var ms=[].slice.call(document.querySelectorAll('video,audio'));var b=null;ms.forEach(function(m){if(m.muted||m.volume===0)return;if(m.paused&&!(m.currentTime>0))return;if(!b||(!m.paused&&b.paused)||((m.duration||0)>(b.duration||0)&&m.paused===b.paused))b=m;});return b;}var v=pk();if(v)v.currentTime=Math.min((v.duration||1e9)-0.5,v.currentTime+10);})())GOLD");

// Without a button the position goes back 10 s and is held at 0: from 4 s it lands on 0, not -6.
inline const QString previous = QStringLiteral(R"GOLD((function(){var b=document.querySelector('.ytp-prev-button')||document.querySelector('.ytmusic-player-bar .previous-button');if(b){b.click();return;}function pk(){var ms=[].slice.call(document.querySelectorAll('video,audio'));var b=null;ms.forEach(function(m){if(m.muted||m.volume===0)return;if(m.paused&&!(m.currentTime>0))return;if(!b||(!m.paused&&b.paused)||((m.duration||0)>(b.duration||0)&&m.paused===b.paused))b=m;});return b;}var v=pk();if(v)v.currentTime=Math.max(0,v.currentTime-10);})())GOLD");

// Only the opening of a script: the function is left unclosed, with v set to the chosen element.
// Whatever follows must use v and close the function.
inline const QString seekHead = QStringLiteral(R"GOLD((function(){function pk(){var ms=[].slice.call(document.querySelectorAll('video,audio'));var b=null;ms.forEach(function(m){if(m.muted||m.volume===0)return;if(m.paused&&!(m.currentTime>0))return;if(!b||(!m.paused&&b.paused)||((m.duration||0)>(b.duration||0)&&m.paused===b.paused))b=m;});return b;}var v=pk()||document.querySelector('video,audio');if(!v)return;)GOLD");

// The tab is matched by its URL, so a tab that has moved to another page since the scan is not
// found, and of two tabs on the same page the first gets the command.
inline const QString safariControl = QStringLiteral(R"GOLD(tell application "Safari"
    repeat with w in windows
        repeat with t in tabs of w
            try
                if (URL of t) is "X" then
                    do JavaScript "S" in t
                    return "ok"
                end if
            end try
        end repeat
    end repeat
end tell)GOLD");

// Safari is handed the tab itself as the current tab, where Chrome takes a number. The window is
// raised before activate, so the right one is in front when the browser appears.
inline const QString safariShowTab = QStringLiteral(R"GOLD(tell application "Safari"
    repeat with w in windows
        set j to 0
        repeat with t in tabs of w
            set j to j + 1
            try
                if (URL of t) is "X" then
                    set current tab of w to t
                    set index of w to 1
                    activate
                    return "ok"
                end if
            end try
        end repeat
    end repeat
    activate
end tell)GOLD");

} // namespace velmora::golden
