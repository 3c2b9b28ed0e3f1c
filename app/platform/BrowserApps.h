// Whether a browser whose tabs Velmora can script is running. Never blocks.
#pragma once
#include "core/Media.h"

namespace velmora {

// True while Chrome (kind chrome) or Safari (kind safari) runs with scriptable tabs.
bool isScriptableBrowserRunning(MediaSource kind);

} // namespace velmora
