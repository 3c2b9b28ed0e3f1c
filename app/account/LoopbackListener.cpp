// The sign-in's loopback HTTP listener: accepts on 127.0.0.1 (a few connections at a time), reads
// until the request head is whole, answers once, closes; a connection that does not finish its
// head in time is dropped.
#include "account/LoopbackListener.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

#include "core/CallbackRequest.h"

namespace velmora {

LoopbackListener::LoopbackListener(QObject *parent) : QObject(parent), server_(new QTcpServer(this))
{
    QObject::connect(server_, &QTcpServer::newConnection, this, &LoopbackListener::accept);
    QObject::connect(server_, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        if (onFailed)
            onFailed(server_->errorString());
    });
}

LoopbackListener::~LoopbackListener() = default;

bool LoopbackListener::listen(quint16 port)
{
    return server_->listen(QHostAddress::LocalHost, port);
}

quint16 LoopbackListener::port() const { return server_->serverPort(); }

void LoopbackListener::cancel()
{
    server_->close();
    // Unanswered connections are the server's children: this drops them.
    for (QTcpSocket *socket : server_->findChildren<QTcpSocket *>())
        socket->abort();
}

void LoopbackListener::accept()
{
    while (QTcpSocket *socket = server_->nextPendingConnection()) {
        if (open_ >= maxConnections) { // the browser's real callback comes on a fresh connection later
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++open_;
        QObject::connect(socket, &QObject::destroyed, this, [this] { --open_; });
        auto *deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        deadline->start(headTimeoutMs);
        // One request head per connection, at most 16384 bytes of it: a head may arrive in pieces.
        auto head = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, deadline, head] {
            *head += socket->read(maxRequestBytes - head->size());
            if (!isRequestHeadComplete(*head, maxRequestBytes))
                return; // more is on its way, or the deadline drops the connection
            deadline->stop();
            QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
            const QByteArray request = *head;
            // The rest of an oversized request is read and dropped: closing a connection with
            // unread bytes would reset it and lose the answer.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
            socket->readAll();
            const QPointer<QTcpSocket> guarded(socket);
            auto reply = [guarded](const QByteArray &bytes) {
                if (!guarded || guarded->state() != QAbstractSocket::ConnectedState)
                    return;
                // An answered connection lives on its own until its bytes are out, so that ending
                // the sign-in right after the answer does not cut it off; a reader that never
                // takes them is dropped after a while.
                guarded->setParent(nullptr);
                QTimer::singleShot(10000, guarded, [s = guarded.data()] {
                    s->abort();
                    s->deleteLater();
                });
                QObject::connect(guarded, &QTcpSocket::bytesWritten, guarded, [s = guarded.data()] {
                    if (s->bytesToWrite() == 0)
                        s->disconnectFromHost();
                });
                guarded->write(bytes);
            };
            if (onRequest)
                onRequest(request, reply);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

} // namespace velmora
