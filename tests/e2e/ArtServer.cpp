// The artwork server: reads a request up to its blank line, answers with the image, closes.
#include "ArtServer.h"

#include <QBuffer>
#include <QImage>
#include <QTcpSocket>

namespace velmora::test {

ArtServer::ArtServer()
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(200, 60, 40));
    QBuffer buffer(&png_);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");

    // Port 0 lets the system pick a free port, which url() reads back from the server.
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
        while (QTcpSocket *socket = server_.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // Peeking leaves a partial request buffered, so if the blank line is split across
                // two reads, the next readyRead still sees the request from its start.
                if (!socket->peek(1 << 16).contains("\r\n\r\n"))
                    return; // the request is not complete yet
                // Drops the answered request, so a later readyRead does not find the same blank
                // line and count it twice.
                socket->readAll();
                ++requests_;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                              QByteArray::number(png_.size()) + "\r\n\r\n" + png_);
                // Closes only once the queued reply is written; disconnected then deletes the
                // socket.
                socket->disconnectFromHost();
            });
        }
    });
}

QUrl ArtServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/art.png").arg(server_.serverPort()));
}

} // namespace velmora::test
