// The sign-in's HTTP listener: a TCP server on 127.0.0.1 only (never another interface), one
// request head of at most 16384 bytes per connection (gathered over as many reads as it takes),
// one answer, then the connection is closed. At most `maxConnections` are open at once (any web
// page can open them), and one whose head is not whole within `headTimeoutMs` of connecting is
// dropped unanswered. What to answer is decided by the owner; this class only moves bytes.
#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class QTcpServer;

namespace velmora {

class LoopbackListener : public QObject {
public:
    static constexpr qint64 maxRequestBytes = 16384;
    static constexpr int maxConnections = 8;
    int headTimeoutMs = 10'000; // tests shorten it

    explicit LoopbackListener(QObject *parent = nullptr);
    ~LoopbackListener() override;

    // Binds 127.0.0.1:`port`; false when that is not possible (the port is taken).
    bool listen(quint16 port);
    quint16 port() const;
    // Stops accepting and drops every open connection.
    void cancel();

    // The bytes of a connection's request head; the handler answers through `reply` (at once or later).
    std::function<void(const QByteArray &request, std::function<void(QByteArray)> reply)> onRequest;
    // The server stopped accepting connections (the description of the error).
    std::function<void(const QString &description)> onFailed;

private:
    void accept();

    QTcpServer *server_;
    int open_ = 0; // connections accepted and not yet destroyed
};

} // namespace velmora
