// Finds the media playing in Chrome's or Safari's tabs and controls them, through scripts run
// by osascript on OSA::browserQueue(): scans (8 s time-out), commands and tab switches (6 s).
// macOS only. Keeps no mutable state; never blocks the main thread.
#pragma once
#include <functional>

#include "core/BrowserScripts.h"
#include "platform/macos/Osa.h"
#include "platform/macos/ScriptableBrowsers.h"
#include "sources/BrowserTabs.h"

namespace velmora {

class BrowserBridge : public BrowserTabs {
public:
    using Result = BrowserResult;

    static constexpr double scanTimeout = 8;
    static constexpr double commandTimeout = 6;

    // What the bridge needs from the system; tests replace either.
    struct Environment {
        std::function<bool(MediaSource)> isRunning = isScriptableBrowserRunning;
        std::function<OSAResult(const QString &source, double timeoutSeconds)> runExternal = OSA::runExternal;
    };

    // `kind` is chrome or safari.
    explicit BrowserBridge(MediaSource kind, QObject *parent = nullptr);
    BrowserBridge(MediaSource kind, Environment environment, QObject *parent = nullptr);

    MediaSource kind() const override { return kind_; }
    bool isRunning() const override;

    // An empty result at once (on this thread) when the browser is not running; otherwise scans
    // on OSA::browserQueue() and delivers on the main thread, unless this bridge is gone by then.
    void fetch(std::function<void(Result)> completion) override;

    // Runs `pageScript` in the tab `tabID`; the outcome is ignored. Nothing when not running.
    void control(const QString &tabID, const QString &pageScript) override;
    // Seeks the tab's media to whole seconds; a target that is not a finite number is dropped.
    void seek(const QString &tabID, double seconds) override;
    // Selects the tab, brings its window forward and activates the browser.
    void showTab(const QString &tabID) override;

    // The statement that runs an already escaped page script in the tab held by `tabVar`.
    QString runJS(const QString &escapedScript, const QString &tabVar) const;

private:
    void send(QString script);

    MediaSource kind_;
    Environment env_;
};

} // namespace velmora
