// Browser tabs cannot be scripted on Linux: the browsers count as not running, so their scans
// answer at once with nothing. Their media still arrive through the system Now Playing source.
#include "platform/BrowserApps.h"

namespace velmora {

bool isScriptableBrowserRunning(MediaSource)
{
    return false;
}

bool canScriptBrowserTabs()
{
    return false;
}

} // namespace velmora
