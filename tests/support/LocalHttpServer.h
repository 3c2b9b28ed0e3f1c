// A tiny HTTP/1.1 server on 127.0.0.1 (port chosen by the OS) for tests: fixed or computed
// answers per path, optional delays and cut-short bodies, and a record of every request.
// Never listens beyond loopback; answers each request on its own connection and closes it.
#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>
#include <functional>

class QTcpServer;
class QTcpSocket;

namespace velmora::test {

class LocalHttpServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray target;                    // path and query, as sent ("/cover.png?s=1")
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        QByteArray path() const { return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')); }
    };

    struct Response {
        Response() = default;
        Response(int status, QByteArray body, QByteArray contentType = "application/octet-stream")
            : status(status), body(std::move(body)), contentType(std::move(contentType)) {}

        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/octet-stream";
        QList<QPair<QByteArray, QByteArray>> headers; // extra headers (Location, ...)
        int delayMs = 0;       // wait this long before answering (keeps a request in flight)
        qint64 cutAfter = -1;  // >= 0: announce the full length, send only this many body bytes, close
        bool endless = false;  // no length: filler bytes keep coming until the client gives up
        bool drop = false;     // close the connection without answering at all
    };

    using Handler = std::function<Response(const Request &)>;

    LocalHttpServer();
    ~LocalHttpServer() override;

    bool isListening() const;
    quint16 port() const;
    // "http://127.0.0.1:<port>" followed by `target` ("/a.png").
    QUrl url(const QByteArray &target) const;

    // Answers requests whose target (or, failing that, whose path) equals `target`.
    void route(const QByteArray &target, Response response);
    void route(const QByteArray &target, Handler handler);
    // Anything unrouted gets 404 "not found".

    // Requests seen so far for this exact target; and every request in order of arrival.
    int requestCount(const QByteArray &target) const;
    const QList<Request> &requests() const { return requests_; }
    QList<QByteArray> requestedTargets() const;

private:
    void accept();
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request);

    QTcpServer *server_;
    QHash<QByteArray, Handler> routes_;
    QList<Request> requests_;
    QHash<QTcpSocket *, QByteArray> pending_; // bytes received per connection, until a full request
};

} // namespace velmora::test
