// The script runner (macOS only): runs an AppleScript text in-process (`run`, NSAppleScript) or
// through the osascript executable in a child process (`runExternal`), and the two serial queues
// scripts run on. Both forms block the calling thread: call them on OSA::queue() or
// OSA::browserQueue(), never on the main thread. Failures come back as values, never as exceptions.
#pragma once
#include <QString>

#include "base/SerialQueue.h"
#include "core/ScriptResult.h"

namespace velmora::OSA {

// In-process run.
OSAResult run(const QString &source);

// Child process "<osascriptPath> -" with the script on standard input, politely terminated
// after `timeoutSeconds`.
OSAResult runExternal(const QString &source, double timeoutSeconds);

// The executable runExternal starts; tests point it at a fake script.
QString osascriptPath();
void setOsascriptPath(const QString &path);

SerialQueue &queue();        // "velmora.applescript"
SerialQueue &browserQueue(); // "velmora.applescript.browser"

} // namespace velmora::OSA
