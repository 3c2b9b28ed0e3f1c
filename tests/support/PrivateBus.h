// A private D-Bus session bus for one test: `dbus-daemon --session` started on demand and
// stopped by its pid. While it lives, DBUS_SESSION_BUS_ADDRESS points at it (without the
// daemon's guid, so clients may connect again to a restarted daemon).
#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace velmora::test {

class PrivateBus {
public:
    // `withActivation` false: a bus that starts no service on demand (the desktop's installed
    // services, such as a keyring, stay absent unless the test starts them).
    explicit PrivateBus(bool withActivation = true); // address() is empty when it could not start
    ~PrivateBus();  // stops exactly that daemon and restores the previous address
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    const QString &address() const { return address_; }
    // Stops the daemon and starts a new one on the same address (its clients lose their
    // connection and may connect again); false when the new one did not start.
    bool restart();
    qint64 pid() const { return pid_; }
    // How many times the daemon has been given the processor (the scheduler's count): it runs
    // only when a client sends it something, so an unchanged count says nobody asked the bus
    // anything meanwhile. -1 when it cannot be read.
    qint64 timesRun() const;

private:
    QString address_;
    qint64 pid_ = 0;
    QTemporaryDir config_;
    QString configArgument_; // "--session" or "--config-file=<file>"
    QByteArray previousAddress_;
    bool hadPreviousAddress_ = false;
};

} // namespace velmora::test
