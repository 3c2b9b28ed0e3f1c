// The alias table between Linux desktop-entry ids and the application identifiers the rest of
// Velmora compares (Spotify, Chrome and the browsers keep their macOS identifiers). Pure.
// The application keeps an identical table (app/core/BundleAliases); a test compares them.
#pragma once
#include <string>
#include <string_view>

namespace quillfeed {

struct BundleAlias {
    const char *desktopEntry;
    const char *bundle;
};

// Every row, in a fixed order.
const BundleAlias *bundleAliases(std::size_t *count);

// The identifier for a desktop-entry id: its alias when it has one, else the id itself.
std::string bundleForDesktopEntry(std::string_view desktopEntry);

// The desktop-entry id a player's bus name implies when it states none:
// "org.mpris.MediaPlayer2.vlc.instance42" gives "vlc".
std::string desktopEntryFromBusName(std::string_view busName);

} // namespace quillfeed
