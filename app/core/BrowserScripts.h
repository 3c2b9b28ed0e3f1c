// The AppleScript and page-JavaScript texts sent to Chrome and Safari: the tab scan, the
// command and show-tab scripts, and the page scripts they carry. Pure text; never runs anything.
#pragma once
#include <QString>

#include "core/Media.h"

namespace velmora::BrowserScripts {

// "Google Chrome" or "Safari" (the kind must be chrome or safari).
QString appName(MediaSource kind);
// "com.google.Chrome" or "com.apple.Safari".
QString bundleID(MediaSource kind);
// How a tab held in `t` is identified: "(id of t as string)" or "(URL of t)".
QString tabIdentity(MediaSource kind);

// The statement that runs an already escaped page script in the tab held by `tabVar`:
// execute t javascript "S" (Chrome) or do JavaScript "S" in t (Safari).
QString runJS(MediaSource kind, const QString &escapedScript, const QString &tabVar);

// Runs the scan page script in every tab; answers records ended by character 30 with fields
// separated by character 31, "NOJS", or "".
QString scanScript(MediaSource kind);
// Runs `pageScript` in the first tab whose identity is `tabID`.
QString controlScript(MediaSource kind, const QString &tabID, const QString &pageScript);
// Selects the tab, brings its window to the front and activates the browser.
QString showTabScript(MediaSource kind, const QString &tabID);

// Page scripts (before escaping).
QString scanJS();
QString playPauseJS();
QString nextJS();
QString previousJS();
// Seeks the chosen element to `seconds`, truncated toward zero.
QString seekJS(double seconds);

} // namespace velmora::BrowserScripts
