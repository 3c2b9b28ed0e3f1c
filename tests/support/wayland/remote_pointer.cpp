// A pointer for tests under GNOME Shell: a remote-desktop session of mutter
// (org.gnome.Mutter.RemoteDesktop) held open by this long-lived client, since the session ends
// with its caller's connection. Reads one command a line from standard input and answers "ok"
// once mutter has it:
//   move X Y   to this position in screen pixels (relative motion from where it was put last:
//              absolute motion would need a screen-cast stream)
//   down / up  the left button
//   key K      presses and releases the key with keysym K (decimal)
// It starts by pushing the pointer into the bottom-left corner (no hot corner there), then
// prints "ready". Usage: velmora_remote_pointer WIDTH HEIGHT.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <string>

namespace {
const QString service = QStringLiteral("org.gnome.Mutter.RemoteDesktop");

bool ok(const QDBusMessage &reply)
{
    if (reply.type() == QDBusMessage::ErrorMessage) {
        std::fprintf(stderr, "%s\n", qPrintable(reply.errorMessage()));
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const int height = QString::fromLocal8Bit(argv[2]).toInt();
    // The shell takes its remote-desktop name a while after it starts, longer on a loaded
    // machine: ask again for up to 60 s, each call bounded so a busy shell cannot hold it longer.
    QDBusReply<QDBusObjectPath> created;
    QElapsedTimer asking;
    asking.start();
    while (asking.elapsed() < 60000) {
        QDBusInterface desktop(service, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), service,
                               QDBusConnection::sessionBus());
        desktop.setTimeout(5000);
        created = desktop.call(QStringLiteral("CreateSession"));
        if (created.isValid())
            break;
        QThread::msleep(200);
    }
    if (!created.isValid()) {
        std::fprintf(stderr, "CreateSession: %s\n", qPrintable(created.error().message()));
        return 1;
    }
    QDBusInterface session(service, created.value().path(), service + QStringLiteral(".Session"), QDBusConnection::sessionBus());
    if (!ok(session.call(QStringLiteral("Start"))))
        return 1;
    const auto relative = [&](double dx, double dy) {
        return ok(session.call(QStringLiteral("NotifyPointerMotionRelative"), dx, dy));
    };
    if (!relative(-100000, 100000))
        return 1;
    int x = 0, y = height - 1;
    std::printf("ready\n");
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line)) {
        int toX = 0, toY = 0;
        unsigned keysym = 0;
        bool done = false;
        if (std::sscanf(line.c_str(), "move %d %d", &toX, &toY) == 2) {
            done = relative(toX - x, toY - y);
            if (done) {
                x = toX;
                y = toY;
            }
        } else if (line == "down" || line == "up") {
            done = ok(session.call(QStringLiteral("NotifyPointerButton"), 0x110, line == "down"));
        } else if (std::sscanf(line.c_str(), "key %u", &keysym) == 1) {
            done = ok(session.call(QStringLiteral("NotifyKeyboardKeysym"), keysym, true)) &&
                   ok(session.call(QStringLiteral("NotifyKeyboardKeysym"), keysym, false));
        }
        std::printf(done ? "ok\n" : "failed\n");
        std::fflush(stdout);
    }
    session.call(QStringLiteral("Stop"));
    return 0;
}
