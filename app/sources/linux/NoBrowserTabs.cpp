// Browser tabs cannot be scripted on Linux, so there is no tab reader: a browser's media arrive as
// its MPRIS player (MprisPlayers) and through the system's Now Playing line.
#include "sources/BrowserTabs.h"

namespace velmora {

BrowserTabs *systemBrowserTabs(MediaSource)
{
    return nullptr;
}

} // namespace velmora
