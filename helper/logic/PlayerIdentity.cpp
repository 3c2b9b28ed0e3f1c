// The player identifier rule: stated entry, bus name, Identity, alias.
#include "logic/PlayerIdentity.h"

#include "logic/BundleAliases.h"

namespace quillfeed {

// Tries the sources in order and returns at the first that answers, passing the id through
// bundleForDesktopEntry each time. A lookup function left unset just skips its step.
std::string playerBundle(const PlayerFacts &facts, const DesktopEntryLookup &entries)
{
    if (!facts.desktopEntry.empty())
        return bundleForDesktopEntry(facts.desktopEntry);
    const std::string implied = desktopEntryFromBusName(facts.busName);
    // Calling an empty std::function throws, hence the test before the call.
    if (!implied.empty() && entries.has && entries.has(implied))
        return bundleForDesktopEntry(implied);
    if (!facts.identity.empty() && entries.idNamed)
        if (const auto named = entries.idNamed(facts.identity); named && !named->empty())
            return bundleForDesktopEntry(*named);
    return bundleForDesktopEntry(implied);
}

} // namespace quillfeed
