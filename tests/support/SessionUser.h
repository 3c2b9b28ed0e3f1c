// An ordinary user for a desktop session a test starts (sway and GNOME Shell refuse to run as
// root): found or created once (useradd, idempotent), with its own 0700 runtime folder, a home
// folder and a private session bus of its own, all made for one test and removed after it.
// Processes run as that user through run() and prepare(); run as root or not, the same calls
// work (an ordinary user runs them as itself). Stops exactly what it started.
#pragma once
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <memory>
#include <sys/types.h>

namespace velmora::test {

class SessionUser {
public:
    SessionUser();
    ~SessionUser(); // stops the session bus by its pid, removes the folders
    SessionUser(const SessionUser &) = delete;
    SessionUser &operator=(const SessionUser &) = delete;

    // Empty when everything is ready, else what failed.
    const QString &failure() const { return failure_; }

    uid_t uid() const { return uid_; }
    const QString &home() const { return home_; }
    const QString &runtimeDir() const { return runtime_; }
    const QString &busAddress() const { return busAddress_; }

    // The session's environment: PATH, LANG, HOME, XDG_RUNTIME_DIR, XDG_CONFIG_HOME and the bus.
    QProcessEnvironment environment() const;
    // Makes `process` start as this user with `env`.
    void prepare(QProcess &process, const QProcessEnvironment &env) const;
    // Runs a program as this user with the session's environment plus `extra`; its standard
    // output, trimmed (empty on failure or after `timeoutMs`).
    QString run(const QString &program, const QStringList &args, const QProcessEnvironment &extra = {},
                int timeoutMs = 10000) const;
    // Starts a shell command line as this user with `env`, its output dropped, and leaves it
    // running; null when it did not start. The caller stops it (stopProcess).
    std::shared_ptr<QProcess> startShell(const QString &commandLine, const QProcessEnvironment &env) const;
    // A copy of `file` in the home folder, owned by this user; its path.
    QString give(const QString &file) const;
    // Makes `path` (a file or folder made by the test) this user's.
    void own(const QString &path) const;

private:
    QString failure_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    QString base_; // holds home and runtime
    QString home_;
    QString runtime_;
    QString busAddress_;
    qint64 busPid_ = 0;
};

} // namespace velmora::test
