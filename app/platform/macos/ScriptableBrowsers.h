// Whether a browser whose tabs Velmora scripts is running (macOS only; the running applications of
// the workspace). Never blocks.
#pragma once
#include "core/Media.h"

namespace velmora {

// True while Chrome (kind chrome) or Safari (kind safari) runs.
bool isScriptableBrowserRunning(MediaSource kind);

} // namespace velmora
