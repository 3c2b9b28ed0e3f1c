// Browser tabs cannot be asked on Linux. A browser's player may publish its page address instead
// (MPRIS xesam:url, kept as the track's `url`): its host is the answer, and nothing otherwise.
#include "platform/TabLookup.h"

#include "core/SiteAddress.h"

namespace velmora::TabLookup {

bool isRunning(const QString &)
{
    return true; // a browser track only comes from a player that is on the bus right now
}

std::optional<QString> host(const BrowserApp &, const Track &track)
{
    const QString host = urlHost(pageAddress(track.url));
    if (host.isEmpty())
        return std::nullopt;
    return host;
}

} // namespace velmora::TabLookup
