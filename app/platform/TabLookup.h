// Asking a browser which page its player plays, for the tab icons. `isRunning` never blocks;
// `host` may (it talks to the browser): call it on the tab-icons queue, never on the main thread.
#pragma once
#include <QString>
#include <optional>

#include "core/Media.h"
#include "core/TabBrowsers.h"

namespace velmora::TabLookup {

// True while an application with this identifier runs.
bool isRunning(const QString &bundle);

// The host of the page `track` plays in `browser`; none when it cannot be told.
std::optional<QString> host(const BrowserApp &browser, const Track &track);

} // namespace velmora::TabLookup
