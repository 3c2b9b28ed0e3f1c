// KDE's Wayland compositor for one test, in its virtual mode (no screen, 1920 x 1080), run as the
// session user on the user's own bus. Its binary carries file capabilities this machine refuses
// to execute, so a copy in the user's home runs instead. It offers the layer shell but no
// virtual pointer to an ordinary client. Stops exactly what it started, by pid.
#pragma once
#include <QList>
#include <QProcess>
#include <QString>
#include <memory>

#include "support/SessionUser.h"

namespace velmora::test {

class KwinSession {
public:
    explicit KwinSession(const SessionUser &user);
    ~KwinSession();
    KwinSession(const KwinSession &) = delete;
    KwinSession &operator=(const KwinSession &) = delete;

    // Empty when kwin listens on its socket, else what failed.
    const QString &failure() const { return failure_; }
    // Runs a shell command line as the user inside the session (WAYLAND_DISPLAY set).
    bool start(const QString &commandLine);

private:
    const SessionUser &user_;
    QString failure_;
    QProcess kwin_;
    QString log_;
    QList<std::shared_ptr<QProcess>> started_;
};

} // namespace velmora::test
