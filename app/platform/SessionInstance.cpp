// The session claim: a lock file in the user's private folder says who owns the session (a stale
// lock of a crashed Velmora is taken over), and a local socket beside it, reachable only by the
// same user, carries the requests of later starts: "settings" and "media-key <verb>".
#include "platform/SessionInstance.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <QThread>
#include <cstdio>

#include "base/Log.h"
#include "platform/PrivateFolder.h"

namespace velmora {

namespace {
constexpr qint64 maxRequestBytes = 64; // no request is longer

// The lock's and the socket's path without their endings; empty when no private folder exists.
QString basePath(QString *problem = nullptr)
{
    const QString folder = sessionFolder(problem);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + SessionInstance::sessionKey();
}

// Hands `line` to the running Velmora; its answer, or none when it could not be asked.
std::optional<QByteArray> ask(const QString &socketPath, const QByteArray &line)
{
    // The owner may be between taking the lock and listening: try for a moment.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(500)) {
            socket.write(line);
            if (!socket.waitForBytesWritten(1000))
                return std::nullopt;
            while (!socket.canReadLine() && socket.waitForReadyRead(2000)) {
            }
            return socket.readLine(maxRequestBytes);
        }
        QThread::msleep(100);
    }
    return std::nullopt;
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

SessionInstance::Delivery SessionInstance::send(const SessionRequest &request)
{
    const QString base = basePath();
    if (base.isEmpty())
        return Delivery::noneRunning;
    // Nobody holds the lock: no Velmora runs here (the lock is let go at once).
    QLockFile lock(base + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (lock.tryLock(0)) {
        lock.unlock();
        return Delivery::noneRunning;
    }
    const std::optional<QByteArray> answer = ask(base + QStringLiteral(".socket"), sessionRequestLine(request));
    if (!answer)
        return Delivery::noAnswer;
    return *answer == sessionAnswerTaken.toByteArray() ? Delivery::taken : Delivery::refused;
}

std::unique_ptr<SessionInstance> SessionInstance::claim(int &exitStatus)
{
    QString problem;
    const QString base = basePath(&problem);
    std::unique_ptr<SessionInstance> instance(new SessionInstance);
    exitStatus = 0;
    if (base.isEmpty()) {
        // No private folder: never fall back to a shared one, where another user could answer.
        logLine(QStringLiteral("Notch: could not claim the session, no private folder (%1); running anyway").arg(problem));
        return instance;
    }

    auto lock = std::make_unique<QLockFile>(base + QStringLiteral(".lock"));
    lock->setStaleLockTime(0); // only a lock whose process is gone is stale
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError) {
            const std::optional<QByteArray> answer = ask(base + QStringLiteral(".socket"), sessionRequestLine({}));
            const bool answered = answer == sessionAnswerTaken.toByteArray();
            if (!answered)
                std::fprintf(stderr, "Velmora is already running in this session but did not answer.\n");
            exitStatus = answered ? 0 : 1;
            return nullptr;
        }
        logLine(QStringLiteral("Notch: could not claim the session (%1); running anyway").arg(base));
    }

    instance->lock_ = std::move(lock);
    instance->server_ = new QLocalServer(instance.get());
    instance->server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString socketPath = base + QStringLiteral(".socket");
    if (instance->lock_->isLocked())
        QLocalServer::removeServer(socketPath); // a crashed owner's socket file
    if (!instance->server_->listen(socketPath))
        logLine(QStringLiteral("Notch: could not listen for a second start: %1").arg(instance->server_->errorString()));
    connect(instance->server_, &QLocalServer::newConnection, instance.get(), &SessionInstance::accept);
    return instance;
}

void SessionInstance::accept()
{
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maxRequestBytes)
                    socket->abort();
                return;
            }
            const std::optional<SessionRequest> request = parseSessionRequest(socket->readLine(maxRequestBytes + 1));
            const QByteArrayView answer = request ? sessionAnswerTaken : sessionAnswerRefused;
            socket->write(answer.data(), answer.size());
            socket->disconnectFromServer();
            if (!request) {
                logLine(QStringLiteral("Notch: refused a request on the session socket"));
                return;
            }
            if (request->kind == SessionRequest::Kind::settings) {
                if (onReopen)
                    onReopen();
            } else if (onMediaKey) {
                onMediaKey(request->key);
            }
        });
    }
}

} // namespace velmora
