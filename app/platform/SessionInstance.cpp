// The session claim: a lock file in the user's runtime folder says who owns the session (a stale
// lock of a crashed Velmora is taken over), and a local socket beside it, reachable only by the
// same user, carries the one request a second start may make: "settings".
#include "platform/SessionInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <cstdio>

#include "base/Log.h"

namespace velmora {

namespace {
constexpr QByteArrayView kRequest = "settings\n";
constexpr QByteArrayView kAnswer = "ok\n";

QString basePath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QLatin1Char('/') + SessionInstance::sessionKey();
}

// Asks the running Velmora to show its settings window; true once it has answered.
bool askRunning(const QString &socketPath)
{
    // The owner may be between taking the lock and listening: try for a moment.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(500)) {
            socket.write(kRequest.data(), kRequest.size());
            if (!socket.waitForBytesWritten(1000))
                return false;
            while (socket.bytesAvailable() < kAnswer.size() && socket.waitForReadyRead(2000)) {
            }
            return socket.readAll() == kAnswer.toByteArray();
        }
        QThread::msleep(100);
    }
    return false;
}
} // namespace

SessionInstance::~SessionInstance() = default;

QString SessionInstance::sessionKey()
{
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("WAYLAND_DISPLAY");
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    return QStringLiteral("velmora-") + display.replace(unsafe, QStringLiteral("_"));
}

std::unique_ptr<SessionInstance> SessionInstance::claim(int &exitStatus)
{
    const QString base = basePath();
    auto lock = std::make_unique<QLockFile>(base + QStringLiteral(".lock"));
    lock->setStaleLockTime(0); // only a lock whose process is gone is stale
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError) {
            const bool answered = askRunning(base + QStringLiteral(".socket"));
            if (!answered)
                std::fprintf(stderr, "Velmora is already running in this session but did not answer.\n");
            exitStatus = answered ? 0 : 1;
            return nullptr;
        }
        // The runtime folder is unusable: run without the claim rather than not at all.
        logLine(QStringLiteral("Notch: could not claim the session (%1); running anyway").arg(base));
    }

    std::unique_ptr<SessionInstance> instance(new SessionInstance);
    instance->lock_ = std::move(lock);
    instance->server_ = new QLocalServer(instance.get());
    instance->server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString socketPath = base + QStringLiteral(".socket");
    if (instance->lock_->isLocked())
        QLocalServer::removeServer(socketPath); // a crashed owner's socket file
    if (!instance->server_->listen(socketPath))
        logLine(QStringLiteral("Notch: could not listen for a second start: %1").arg(instance->server_->errorString()));
    connect(instance->server_, &QLocalServer::newConnection, instance.get(), &SessionInstance::accept);
    exitStatus = 0;
    return instance;
}

void SessionInstance::accept()
{
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > 64) { // no request is that long
                socket->abort();
                return;
            }
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == kRequest.toByteArray()) {
                socket->write(kAnswer.data(), kAnswer.size());
                if (onReopen)
                    onReopen();
            }
            socket->disconnectFromServer();
        });
    }
}

} // namespace velmora
