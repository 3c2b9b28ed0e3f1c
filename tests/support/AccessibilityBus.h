// The accessibility bus a screen reader uses, for one test: at-spi2-core's bus launcher on the
// current (private) session bus, switched on the way Orca does (org.a11y.Status.IsEnabled true),
// so Qt applications started afterwards expose their widgets. The launcher starts the bus's own
// dbus-daemon, which starts the registry daemon; all three are stopped by their pids.
#pragma once
#include <QProcess>
#include <QString>

namespace velmora::test {

class AccessibilityBus {
public:
    AccessibilityBus();  // address() is empty when it did not come up
    ~AccessibilityBus(); // stops exactly the processes it started
    AccessibilityBus(const AccessibilityBus &) = delete;
    AccessibilityBus &operator=(const AccessibilityBus &) = delete;

    const QString &address() const { return address_; }

private:
    QProcess launcher_;
    QString sessionAddress_;
    QString address_;
};

} // namespace velmora::test
