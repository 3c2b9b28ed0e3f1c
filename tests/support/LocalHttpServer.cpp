// Loopback HTTP server for tests: parses one request per connection, answers from the routes.
#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace velmora::test {

namespace {

// Serves requests from the Qt event loop with no thread of its own, so a test that blocks the loop
// also stalls the server. accept wires each socket to readFrom, which gathers bytes in pending_
// until parseRequest yields a whole request, then records it and passes it to answer. answer runs
// the handler at once but sends from a timer, so a delay holds up one connection and not the
// others. As recording comes first, dropped and delayed requests are counted too.
QByteArray reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// A complete request from `bytes`, or nothing while the headers or the body are still coming.
std::optional<LocalHttpServer::Request> parseRequest(const QByteArray &bytes)
{
    // The blank line ends the headers. For "GET / HTTP/1.1" with no headers headerEnd is 14 and
    // the body starts at 18.
    const qsizetype headerEnd = bytes.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return std::nullopt;
    // Splitting at '\n' leaves a '\r' on the lines, which the trimming below removes. value()
    // gives an empty string for a missing part, so a malformed request line does not index out of
    // range.
    const QList<QByteArray> lines = bytes.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    LocalHttpServer::Request request;
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A missing or non-numeric length counts as 0, which makes the request complete as soon as its
    // headers are.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    const qsizetype bodyStart = headerEnd + 4;
    if (bytes.size() - bodyStart < length)
        return std::nullopt;
    request.body = bytes.mid(bodyStart, length);
    return request;
}

} // namespace

LocalHttpServer::LocalHttpServer()
    : server_(new QTcpServer(this))
{
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
}

LocalHttpServer::~LocalHttpServer() = default;

bool LocalHttpServer::isListening() const { return server_->isListening(); }

quint16 LocalHttpServer::port() const { return server_->serverPort(); }

QUrl LocalHttpServer::url(const QByteArray &target) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()) + QString::fromUtf8(target));
}

void LocalHttpServer::route(const QByteArray &target, Response response)
{
    // Wraps the fixed answer as a handler, so answer() deals with one kind of route. A second
    // route for the same target replaces the first.
    routes_.insert(target, [response](const Request &) { return response; });
}

void LocalHttpServer::route(const QByteArray &target, Handler handler)
{
    routes_.insert(target, std::move(handler));
}

int LocalHttpServer::requestCount(const QByteArray &target) const
{
    return int(std::count_if(requests_.begin(), requests_.end(),
                             [&](const Request &r) { return r.target == target; }));
}

QList<QByteArray> LocalHttpServer::requestedTargets() const
{
    QList<QByteArray> targets;
    for (const Request &r : requests_)
        targets << r.target;
    return targets;
}

void LocalHttpServer::accept()
{
    // One newConnection signal can stand for several waiting clients, so the queue is emptied
    // until it gives null.
    while (QTcpSocket *socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Forgets the bytes of a client that left in mid-request; a later socket at the same
            // address would otherwise inherit them.
            pending_.remove(socket);
            socket->deleteLater();
        });
    }
}

void LocalHttpServer::readFrom(QTcpSocket *socket)
{
    // This reference points into pending_ and is dead after the remove below; by then parseRequest
    // has copied what the request needs.
    QByteArray &bytes = pending_[socket];
    bytes += socket->readAll();
    const std::optional<Request> request = parseRequest(bytes);
    if (!request)
        return;
    pending_.remove(socket);
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr); // one request per connection
    requests_ << *request;
    answer(socket, *request);
}

void LocalHttpServer::answer(QTcpSocket *socket, const Request &request)
{
    // The exact target wins over the path: "/cover.png?s=1" uses its own route if there is one,
    // else that of "/cover.png". With neither, the handler is empty and the answer is 404.
    Handler handler = routes_.value(request.target, routes_.value(request.path()));
    Response response = handler ? handler(request) : Response{404, "not found", "text/plain"};

    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonFor(response.status) + "\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    // Announces the full body even when cutAfter shortens it: a 10-byte body with cutAfter 4
    // promises 10 bytes, sends 4 and closes, which the client sees as a broken transfer.
    if (!response.endless)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: close\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    const QByteArray body = response.cutAfter >= 0 ? response.body.left(response.cutAfter) : response.body;

    // The client may leave during the delay and its socket be deleted; the guard then turns null
    // and the timers do nothing.
    QPointer<QTcpSocket> guard(socket);
    if (response.drop) {
        QTimer::singleShot(response.delayMs, this, [guard] {
            if (guard)
                guard->abort();
        });
        return;
    }
    if (response.endless) {
        QTimer::singleShot(response.delayMs, this, [guard, head] {
            if (!guard)
                return;
            guard->write(head);
            // Each bytesWritten signal calls this again, which keeps the stream going. It adds 64
            // KiB only while less than 256 KiB is unsent, so a slow client never makes the buffer
            // reach 320 KiB. The plain pointer is fine because the connection ends with the
            // socket.
            const auto more = [s = guard.data()] {
                if (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 256 * 1024)
                    s->write(QByteArray(64 * 1024, 'x'));
            };
            connect(guard.data(), &QTcpSocket::bytesWritten, guard.data(), more);
            more();
        });
        return;
    }
    QTimer::singleShot(response.delayMs, this, [guard, head, body] {
        if (!guard)
            return;
        guard->write(head);
        guard->write(body);
        guard->disconnectFromHost(); // flushes what is written, then closes
    });
}

} // namespace velmora::test
