// The script runner: runs an AppleScript text in-process (`run`) or through the osascript
// executable in a child process (`runExternal`), and the two serial queues scripts run on.
// Both forms block the calling thread: call them on OSA::queue() or OSA::browserQueue(),
// never on the main thread. Failures come back as values, never as exceptions.
#pragma once
#include <QString>
#include <QVariantMap>
#include <optional>

#include "base/SerialQueue.h"

namespace velmora {

struct OSAError {
    int code = 0;                      // AppleScript error number; 0 when unknown
    std::optional<QVariantMap> info;   // error details; logged, never read by callers
    // The printed form of the details, e.g. ["error": "text"]; empty when there are none.
    QString describe() const;
};

struct OSAResult {
    bool ok = false;
    QString text;   // the script's result on success
    OSAError error; // on failure

    static OSAResult success(QString text) { return {true, std::move(text), {}}; }
    static OSAResult failure(int code, std::optional<QVariantMap> info) { return {false, {}, {code, std::move(info)}}; }
};

namespace OSA {

// Error numbers callers interpret: automation refused / consent pending.
constexpr int errNotAllowed = -1743;
constexpr int errNeedsConsent = -1744;

// In-process run. On Linux there is no AppleScript: failure, code 0, with an "error" detail.
OSAResult run(const QString &source);

// Child process "<osascriptPath> -" with the script on standard input, politely terminated
// after `timeoutSeconds`.
OSAResult runExternal(const QString &source, double timeoutSeconds);

// The executable runExternal starts; tests point it at a fake script.
QString osascriptPath();
void setOsascriptPath(const QString &path);

// Reads the trailing "(number)" of an osascript error text; 0 when there is none.
int errorNumberFromText(const QString &errorText);

SerialQueue &queue();        // "velmora.applescript"
SerialQueue &browserQueue(); // "velmora.applescript.browser"

} // namespace OSA
} // namespace velmora
