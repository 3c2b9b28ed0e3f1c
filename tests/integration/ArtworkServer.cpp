// Request routing of the artwork server.
#include "integration/ArtworkServer.h"

#include <QBuffer>
#include <QImage>
#include <QTcpSocket>

namespace velmora::test {

// Answers artwork requests with fixed replies, driven by socket signals in the server's own
// thread, so that thread's event loop must run. The constructor encodes a 20x10 green PNG into
// cover before it listens, and hands every accepted socket's incoming data to serve. serve chooses
// the reply by request path and leaves a socket open and unanswered when it does not know the
// path.
ArtworkServer::ArtworkServer()
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::green);
    QBuffer buffer(&cover);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, s, [this, s] { serve(s); });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

QString ArtworkServer::url(const char *path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QLatin1String(path));
}

void ArtworkServer::serve(QTcpSocket *s)
{
    const QByteArray request = s->readAll();
    if (!request.startsWith("GET "))
        return;
    // For "GET /huge HTTP/1.1" the next space is at index 9, so 9 - 4 = 5 characters are taken:
    // "/huge".
    const QByteArray path = request.mid(4, request.indexOf(' ', 4) - 4);
    if (path == "/cover.png") {
        s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + QByteArray::number(cover.size()) +
                 "\r\nConnection: close\r\n\r\n" + cover);
        s->disconnectFromHost();
    } else if (path == "/huge") {
        s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n\r\n"); // no length: until the reader gives up
        // Tops up by 64 KiB only while less than 256 KiB is queued, so a slow reader cannot make
        // the test's memory grow.
        auto more = [s] {
            if (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 256 * 1024)
                s->write(QByteArray(64 * 1024, 'x'));
        };
        connect(s, &QTcpSocket::bytesWritten, s, more);
        more();
    } // "/hang": say nothing
}

} // namespace velmora::test
