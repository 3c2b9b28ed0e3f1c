// A minimal HTTP server on 127.0.0.1 (a free port) that answers every GET with one PNG image.
// Stands in for the shared local HTTP fake until that exists.
#pragma once
#include <QByteArray>
#include <QTcpServer>
#include <QUrl>

namespace velmora::test {

class ArtServer {
public:
    ArtServer();
    QUrl url() const; // http://127.0.0.1:<port>/art.png
    int requests() const { return requests_; }

private:
    QTcpServer server_;
    QByteArray png_;
    int requests_ = 0;
};

} // namespace velmora::test
