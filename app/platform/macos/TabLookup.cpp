// Asking a browser's tabs through osascript which page plays (macOS only): the tab whose title
// matches the track's, else the tab whose media plays. Blocks up to 13 s: only on the tab-icons queue.
#include "platform/TabLookup.h"

#include "core/TabLookupScripts.h"
#include "core/TabMatch.h"
#include "platform/macos/Osa.h"

namespace velmora::TabLookup {

namespace {
constexpr double kTabListTimeout = 5;
constexpr double kPlayingTabTimeout = 8;
} // namespace

std::optional<QString> host(const BrowserApp &browser, const Track &track)
{
    const QString app = QString::fromLatin1(browser.appName);
    const QString wanted = wantedTabTitle(track.name);
    if (!wanted.isEmpty()) {
        const OSAResult tabs = OSA::runExternal(TabLookupScripts::tabList(app, browser.safariDialect), kTabListTimeout);
        if (tabs.ok)
            if (auto host = hostOfMatchingTab(tabs.text, wanted))
                return host;
    }
    const OSAResult playing = OSA::runExternal(TabLookupScripts::playingTab(app, browser.safariDialect), kPlayingTabTimeout);
    if (!playing.ok)
        return std::nullopt;
    return hostOfPlayingTab(playing.text.trimmed());
}

} // namespace velmora::TabLookup
