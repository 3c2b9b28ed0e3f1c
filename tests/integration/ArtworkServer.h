// A local HTTP server on 127.0.0.1 (a free port) for artwork downloads: /cover.png answers a
// picture, /huge streams without end, /hang accepts and never answers.
#pragma once
#include <QByteArray>
#include <QTcpServer>

namespace velmora::test {

class ArtworkServer : public QTcpServer {
public:
    ArtworkServer();
    QString url(const char *path) const;
    QByteArray cover;

private:
    void serve(QTcpSocket *socket);
};

} // namespace velmora::test
