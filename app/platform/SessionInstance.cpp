// The session claim: a lock file in the user's private folder says who owns the session (a stale
// lock of a crashed Velmora is taken over), and a local socket beside it, reachable only by the
// same user, carries the requests of later starts: "settings", "media-key <verb>" and "panel <verb>".
#include "platform/SessionInstance.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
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

// How long a start keeps trying to reach the Velmora that holds the lock.
constexpr qint64 handOverMs = 3000;

// What became of a start's try at the Velmora holding the session.
struct HandOver {
    enum class Outcome {
        lockFree,  // nobody held the lock (any more): no Velmora runs here
        lockError, // the lock could not be tried at all (claiming only)
        answered,  // the running Velmora answered `answer`
        noAnswer,  // it held the lock and did not answer in time
    };
    Outcome outcome;
    QByteArray answer;
};

// Hands `line` to the Velmora holding `lock`. A lock held while nobody listens is not yet a
// running Velmora: its owner may be between taking it and listening, or be another start that
// only looked at it (`send` takes it for a moment). So the lock is tried again and the socket
// asked again, for a moment. When the lock is free, `claiming` keeps it, else it is let go at once.
HandOver handOver(QLockFile &lock, const QString &socketPath, const QByteArray &line, bool claiming)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (lock.tryLock(0)) {
            if (!claiming)
                lock.unlock();
            return {HandOver::Outcome::lockFree, {}};
        }
        if (claiming && lock.error() != QLockFile::LockFailedError)
            return {HandOver::Outcome::lockError, {}};
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(500)) {
            socket.write(line);
            if (!socket.waitForBytesWritten(1000))
                return {HandOver::Outcome::noAnswer, {}};
            while (!socket.canReadLine() && socket.waitForReadyRead(2000)) {
            }
            return {HandOver::Outcome::answered, socket.readLine(maxRequestBytes)};
        }
        if (clock.elapsed() >= handOverMs)
            return {HandOver::Outcome::noAnswer, {}};
        QThread::msleep(100);
    }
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
    QLockFile lock(base + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    const HandOver result = handOver(lock, base + QStringLiteral(".socket"), sessionRequestLine(request), false);
    switch (result.outcome) {
    case HandOver::Outcome::lockFree:
    case HandOver::Outcome::lockError:
        return Delivery::noneRunning;
    case HandOver::Outcome::noAnswer:
        return Delivery::noAnswer;
    case HandOver::Outcome::answered:
        break;
    }
    return result.answer == sessionAnswerTaken.toByteArray() ? Delivery::taken : Delivery::refused;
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
    const HandOver result = handOver(*lock, base + QStringLiteral(".socket"), sessionRequestLine({}), true);
    switch (result.outcome) {
    case HandOver::Outcome::lockFree:
        break;
    case HandOver::Outcome::lockError:
        logLine(QStringLiteral("Notch: could not claim the session (%1); running anyway").arg(base));
        break;
    case HandOver::Outcome::answered:
    case HandOver::Outcome::noAnswer: {
        const bool answered = result.answer == sessionAnswerTaken.toByteArray();
        if (!answered)
            std::fprintf(stderr, "Velmora is already running in this session but did not answer.\n");
        exitStatus = answered ? 0 : 1;
        return nullptr;
    }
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
        // A client that never finishes its line is dropped: it would stay open for good.
        auto *patience = new QTimer(socket);
        patience->setSingleShot(true);
        connect(patience, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        patience->start(requestTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, patience] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maxRequestBytes)
                    socket->abort();
                return;
            }
            patience->stop();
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
            } else if (request->kind == SessionRequest::Kind::panel) {
                if (onPanel)
                    onPanel(request->verb);
            } else if (onMediaKey) {
                onMediaKey(request->key);
            }
        });
    }
}

} // namespace velmora
