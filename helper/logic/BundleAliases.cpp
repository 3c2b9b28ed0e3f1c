// Desktop-entry id -> application identifier rows.
#include "logic/BundleAliases.h"

#include <iterator>

namespace quillfeed {

namespace {
// Turns what a Linux player states into the identifier the application compares.
// desktopEntryFromBusName reduces a bus name to an entry id, and bundleForDesktopEntry looks an id
// up here by exact, case-sensitive match. Several ids may share one identifier, as firefox and
// firefox-esr do.
constexpr BundleAlias kAliases[] = {
    {"spotify", "com.spotify.client"},
    {"com.spotify.Client", "com.spotify.client"},
    {"google-chrome", "com.google.Chrome"},
    {"google-chrome-beta", "com.google.Chrome.beta"},
    {"brave-browser", "com.brave.Browser"},
    {"microsoft-edge", "com.microsoft.edgemac"},
    {"vivaldi-stable", "com.vivaldi.Vivaldi"},
    {"chromium", "org.chromium.Chromium"},
    {"firefox", "org.mozilla.firefox"},
    {"firefox-esr", "org.mozilla.firefox"},
};
} // namespace

const BundleAlias *bundleAliases(std::size_t *count)
{
    *count = std::size(kAliases);
    // The table has static storage, so callers may keep the pointer but must not free it.
    return kAliases;
}

std::string bundleForDesktopEntry(std::string_view desktopEntry)
{
    for (const BundleAlias &a : kAliases)
        if (desktopEntry == a.desktopEntry)
            return a.bundle;
    return std::string(desktopEntry);
}

std::string desktopEntryFromBusName(std::string_view busName)
{
    constexpr std::string_view prefix = "org.mpris.MediaPlayer2.";
    // substr clamps its length, so a name shorter than the prefix simply fails to match and stays
    // whole.
    if (busName.substr(0, prefix.size()) == prefix)
        busName.remove_prefix(prefix.size());
    const std::size_t instance = busName.find(".instance");
    if (instance != std::string_view::npos)
        busName = busName.substr(0, instance);
    return std::string(busName);
}

} // namespace quillfeed
