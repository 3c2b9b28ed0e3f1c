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
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <string>

namespace {
const QString service = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
// Every call is bounded: a shell that has stopped answering must not hold us for D-Bus's 25 s
// default. (QDBusInterface is not used: its constructor introspects with that default.)
constexpr int callTimeoutMs = 5000;

QDBusMessage call(const QString &path, const QString &interface, const QString &method, const QVariantList &args = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(args);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, callTimeoutMs);
}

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
    // The shell takes its remote-desktop name a while after it starts (under a second here, also
    // on a loaded machine): ask again for up to 20 s. A shell that has not answered by then is
    // not going to; our caller starts a fresh one.
    QDBusMessage created;
    QElapsedTimer asking;
    asking.start();
    int attempts = 0;
    while (asking.elapsed() < 20000) {
        ++attempts;
        created = call(QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), service, QStringLiteral("CreateSession"));
        if (created.type() == QDBusMessage::ReplyMessage && !created.arguments().isEmpty())
            break;
        QThread::msleep(200);
    }
    if (created.type() != QDBusMessage::ReplyMessage || created.arguments().isEmpty()) {
        std::fprintf(stderr, "CreateSession, %d tries in %lld ms: %s: %s\n", attempts, static_cast<long long>(asking.elapsed()),
                     qPrintable(created.errorName()), qPrintable(created.errorMessage()));
        return 1;
    }
    const QString sessionPath = created.arguments().constFirst().value<QDBusObjectPath>().path();
    const QString sessionInterface = service + QStringLiteral(".Session");
    const auto session = [&](const QString &method, const QVariantList &args = {}) {
        return ok(call(sessionPath, sessionInterface, method, args));
    };
    if (!session(QStringLiteral("Start")))
        return 1;
    const auto relative = [&](double dx, double dy) {
        return session(QStringLiteral("NotifyPointerMotionRelative"), {dx, dy});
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
            done = session(QStringLiteral("NotifyPointerButton"), {0x110, line == "down"});
        } else if (std::sscanf(line.c_str(), "key %u", &keysym) == 1) {
            done = session(QStringLiteral("NotifyKeyboardKeysym"), {keysym, true}) &&
                   session(QStringLiteral("NotifyKeyboardKeysym"), {keysym, false});
        }
        std::printf(done ? "ok\n" : "failed\n");
        std::fflush(stdout);
    }
    session(QStringLiteral("Stop"));
    return 0;
}
