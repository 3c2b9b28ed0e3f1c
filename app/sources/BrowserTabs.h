// The media playing in one browser's tabs (Chrome or Safari) and the commands for them, where a
// system lets Velmora script its browsers (sources/macos). Where it does not, there is no reader
// and browser media arrive through the other sources. Main thread only; never blocks it.
#pragma once
#include <QObject>
#include <functional>

#include "core/BrowserScan.h"
#include "core/Media.h"

namespace velmora {

class BrowserTabs : public QObject {
public:
    using QObject::QObject;

    // chrome or safari.
    virtual MediaSource kind() const = 0;
    virtual bool isRunning() const = 0;

    // An empty result at once when the browser is not running; otherwise the scan's result later,
    // on the main thread, unless this reader is gone by then.
    virtual void fetch(std::function<void(BrowserResult)> completion) = 0;

    // Runs `pageScript` in the tab `tabID`; the outcome is ignored. Nothing when not running.
    virtual void control(const QString &tabID, const QString &pageScript) = 0;
    // Seeks the tab's media to whole seconds; a target that is not a finite number is dropped.
    virtual void seek(const QString &tabID, double seconds) = 0;
    // Selects the tab, brings its window forward and activates the browser.
    virtual void showTab(const QString &tabID) = 0;
};

// This system's reader of the browser's tabs (`kind` chrome or safari); null where tabs cannot be
// read.
BrowserTabs *systemBrowserTabs(MediaSource kind);

} // namespace velmora
