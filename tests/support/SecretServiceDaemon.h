// A real Secret Service for one test: gnome-keyring-daemon with an unlocked login collection on
// the current (private) session bus, its keyring files in a temporary home. It daemonizes, so it
// is found by its bus name's process id and stopped by that pid.
#pragma once
#include <QString>
#include <QTemporaryDir>

namespace velmora::test {

class SecretServiceDaemon {
public:
    SecretServiceDaemon();  // pid() is 0 when it did not come up on the bus
    ~SecretServiceDaemon(); // stops exactly that daemon
    // Stops it now and waits until its name leaves the bus.
    void stop();
    SecretServiceDaemon(const SecretServiceDaemon &) = delete;
    SecretServiceDaemon &operator=(const SecretServiceDaemon &) = delete;

    qint64 pid() const { return pid_; }
    // `secret-tool lookup` with these attribute pairs; empty when nothing is stored.
    QString lookup(const QStringList &attributes) const;
    // The folder that holds the keyring files.
    QString home() const { return home_.path(); }

private:
    QTemporaryDir home_;
    qint64 pid_ = 0;
};

} // namespace velmora::test
