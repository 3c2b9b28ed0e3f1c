// One of our long-lived pointer clients (the wlr virtual pointer under sway, mutter's remote
// desktop under GNOME Shell) run as the session user: it prints "ready" once its device exists,
// then takes one command a line and answers "ok" once the compositor has it. Stops exactly the
// process it started.
#pragma once
#include <QProcess>
#include <QString>

#include "support/SessionUser.h"

namespace velmora::test {

class PointerClient {
public:
    PointerClient() = default;
    ~PointerClient();
    PointerClient(const PointerClient &) = delete;
    PointerClient &operator=(const PointerClient &) = delete;

    // Starts the client (in the build tree's tests folder) for a screen of `width` x `height`;
    // empty when it is ready, else what failed.
    QString start(const SessionUser &user, const QProcessEnvironment &env, const QString &client, int width, int height);

    bool move(int x, int y) { return command(QStringLiteral("move %1 %2").arg(x).arg(y).toUtf8()); }
    bool press() { return command("down"); }
    bool release() { return command("up"); }
    bool click(int x, int y) { return move(x, y) && press() && release(); }
    // Wheel notches, positive towards the user; only the wlr virtual pointer knows this command.
    bool scroll(int notches) { return command(QStringLiteral("scroll %1").arg(notches).toUtf8()); }
    bool command(const QByteArray &line);
    // Stops the client, if it runs; start() may follow.
    void stop();

private:
    QProcess process_;
};

} // namespace velmora::test
