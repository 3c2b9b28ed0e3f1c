// Browser tabs cannot be scripted on Linux: there are no tab readers and their switches are
// hidden. Browser media still arrive as MPRIS players and through the system Now Playing source.
#include "platform/BrowserApps.h"

namespace velmora {

bool canScriptBrowserTabs()
{
    return false;
}

} // namespace velmora
