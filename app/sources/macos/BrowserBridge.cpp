// The browser bridge: scans and commands on the browser queue, results on the main thread.
#include "sources/macos/BrowserBridge.h"

#include <QPointer>
#include <cmath>

#include "base/Log.h"
#include "base/MainThread.h"

namespace velmora {

// Scans and commands are scripts queued on one browser queue, where each job works on its own
// copies of what it needs. A scan's output is parsed there, and only its result returns to the
// main thread. Control, seek and tab switching all go through send, which reports nothing back.
BrowserBridge::BrowserBridge(MediaSource kind, QObject *parent)
    : BrowserBridge(kind, Environment{}, parent)
{
}

BrowserBridge::BrowserBridge(MediaSource kind, Environment environment, QObject *parent)
    : BrowserTabs(parent), kind_(kind), env_(std::move(environment))
{
}

bool BrowserBridge::isRunning() const
{
    return env_.isRunning(kind_);
}

void BrowserBridge::fetch(std::function<void(Result)> completion)
{
    if (!isRunning()) {
        completion(Result{});
        return;
    }
    // The job copies the kind and the runner because the bridge may be destroyed while the scan
    // waits or runs. The guard is only tested back on the main thread.
    OSA::browserQueue().async([kind = kind_, runExternal = env_.runExternal, guard = QPointer<BrowserBridge>(this),
                               completion = std::move(completion)] {
        const OSAResult output = runExternal(BrowserScripts::scanScript(kind), scanTimeout);
        Result result;
        if (output.ok) {
            result = BrowserScan::parse(kind, output.text);
        } else {
            logLine(BrowserScripts::appName(kind) + QStringLiteral(" read failed: ") + output.error.describe());
            // A failed scan still completes, with a result built from the error code, so the
            // caller is not left waiting.
            result = BrowserScan::fromFailure(kind, output.error.code);
        }
        runOnMain([guard, completion, result = std::move(result)] {
            if (guard)
                completion(result);
        });
    });
}

void BrowserBridge::send(QString script)
{
    if (!isRunning())
        return;
    // No guard here: a command already queued runs even if the bridge is destroyed first.
    OSA::browserQueue().async([runExternal = env_.runExternal, script = std::move(script)] {
        runExternal(script, commandTimeout);
    });
}

void BrowserBridge::control(const QString &tabID, const QString &pageScript)
{
    send(BrowserScripts::controlScript(kind_, tabID, pageScript));
}

void BrowserBridge::seek(const QString &tabID, double seconds)
{
    // NaN and infinities stop here, before a number is written into the page script.
    if (std::isfinite(seconds))
        control(tabID, BrowserScripts::seekJS(seconds));
}

void BrowserBridge::showTab(const QString &tabID)
{
    send(BrowserScripts::showTabScript(kind_, tabID));
}

QString BrowserBridge::runJS(const QString &escapedScript, const QString &tabVar) const
{
    return BrowserScripts::runJS(kind_, escapedScript, tabVar);
}

BrowserTabs *systemBrowserTabs(MediaSource kind)
{
    return new BrowserBridge(kind);
}

} // namespace velmora
