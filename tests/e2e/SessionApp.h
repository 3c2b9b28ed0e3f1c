// The built application started inside a desktop session as the session user (by the
// compositor, so it gets the session's displays): a small launcher script records its pid and
// sends its standard error to a file this reads. The state line by SIGUSR1, as for VelmoraApp.
// Stops exactly the process it started.
#pragma once
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

#include "support/SessionUser.h"

namespace velmora::test {

class SessionApp {
public:
    explicit SessionApp(const SessionUser &user) : user_(user) {}
    ~SessionApp(); // terminates the app, then kills it if it lingers
    SessionApp(const SessionApp &) = delete;
    SessionApp &operator=(const SessionApp &) = delete;

    // Starts the app through `start` (given a shell command line; true when it was handed on),
    // with these extra environment variables; true once it answers with a state line that names
    // `zone` (the strip behind the notch, e.g. "zone={{860, 1076}, {200, 4}}").
    bool launch(const std::function<bool(const QString &)> &start, const QString &zone,
                const QMap<QString, QString> &switches = {});

    qint64 pid() const { return pid_; }
    QString stateLine();
    // A numeric field of the state line; -1 when absent.
    int field(const QString &name);
    QStringList log() const;
    QString logText() const { return log().join(QLatin1Char('\n')); }

private:
    const SessionUser &user_;
    QString logFile_;
    qint64 pid_ = 0;
};

} // namespace velmora::test
