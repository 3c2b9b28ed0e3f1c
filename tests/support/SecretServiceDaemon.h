// A real Secret Service for one test: gnome-keyring-daemon with a login collection on the current
// (private) session bus, unlocked or locked, its keyring files in a temporary home. It
// daemonizes, so it is found by its bus name's process id and stopped by that pid.
#pragma once
#include <QString>
#include <QTemporaryDir>

namespace velmora::test {

class SecretServiceDaemon {
public:
    // `locked`: the login collection exists with a password but is not unlocked, as after a login
    // that did not open the keyring; the test bus has no prompter, so every unlock prompt ends
    // dismissed. pid() is 0 when it did not come up on the bus.
    explicit SecretServiceDaemon(bool locked = false);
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
    // Starts the daemon, unlocking (or first making) the login collection when `unlock`.
    void launch(bool unlock);

    QTemporaryDir home_;
    qint64 pid_ = 0;
};

} // namespace velmora::test
