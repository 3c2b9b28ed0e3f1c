// Whether this system lets Velmora script browser tabs at all. Never blocks.
#pragma once

namespace velmora {

// True where browser tabs can be scripted; where they cannot, their switches are hidden.
bool canScriptBrowserTabs();

} // namespace velmora
