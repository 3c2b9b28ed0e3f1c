// Whether a browser whose tabs Velmora can script is running. Never blocks.
#pragma once
#include "core/Media.h"

namespace velmora {

// True while Chrome (kind chrome) or Safari (kind safari) runs with scriptable tabs.
bool isScriptableBrowserRunning(MediaSource kind);

// True where browser tabs can be scripted at all; where they cannot, their switches are hidden.
bool canScriptBrowserTabs();

} // namespace velmora
