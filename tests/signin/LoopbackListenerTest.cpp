// The loopback listener on its own: a cap on open connections with silent ones dropped, and a
// request head gathered across writes until its end, within the time limit.
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "account/LoopbackListener.h"
#include "support/Wait.h"

using namespace velmora;

namespace {
QByteArray httpReplyForTest() { return "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\ndone"; }
} // namespace

TEST(LoopbackListener, OpenConnectionsAreCappedAndSilentOnesDropped)
{
    LoopbackListener listener;
    listener.headTimeoutMs = 1500;
    ASSERT_TRUE(listener.listen(0));
    int requests = 0;
    listener.onRequest = [&](const QByteArray &, std::function<void(QByteArray)> reply) {
        ++requests;
        reply(httpReplyForTest());
    };
    const auto answered = [](QTcpSocket &socket) {
        QByteArray answer;
        return test::spinUntil([&] {
            answer += socket.readAll();
            return answer.endsWith("done");
        }, 3000);
    };
    const auto connected = [&](QTcpSocket &socket) {
        socket.connectToHost(QHostAddress::LocalHost, listener.port());
        return socket.waitForConnected(2000);
    };

    // A page opens many silent connections: the ones past the cap are closed at once.
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < LoopbackListener::maxConnections; ++i) {
        silent.push_back(std::make_unique<QTcpSocket>());
        ASSERT_TRUE(connected(*silent.back()));
    }
    test::spinFor(200);
    QTcpSocket extra;
    ASSERT_TRUE(connected(extra));
    EXPECT_TRUE(test::spinUntil([&] { return extra.state() == QAbstractSocket::UnconnectedState; }, 1000))
        << "past the cap";
    for (const auto &s : silent)
        EXPECT_EQ(s->state(), QAbstractSocket::ConnectedState);

    // Each silent one is dropped after the head's time limit, and the browser gets through.
    EXPECT_TRUE(test::spinUntil([&] {
        return std::all_of(silent.begin(), silent.end(), [](const auto &s) { return s->state() == QAbstractSocket::UnconnectedState; });
    }, 4000));
    QTcpSocket browser;
    ASSERT_TRUE(connected(browser));
    browser.write("GET /callback HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(answered(browser));
    EXPECT_EQ(requests, 1);

    // A client that speaks in time is not cut off by the time-out.
    QTcpSocket slowReader;
    ASSERT_TRUE(connected(slowReader));
    test::spinFor(500);
    slowReader.write("GET / HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(answered(slowReader));
}

TEST(LoopbackListener, ARequestHeadIsGatheredUntilItsEndWithinTheTimeLimit)
{
    LoopbackListener listener;
    listener.headTimeoutMs = 1500;
    ASSERT_TRUE(listener.listen(0));
    QList<QByteArray> requests;
    listener.onRequest = [&](const QByteArray &request, std::function<void(QByteArray)> reply) {
        requests << request;
        reply(httpReplyForTest());
    };
    struct Row {
        const char *name;
        QList<QByteArray> pieces; // written one by one, each flushed, with a pause between
        bool answered;
    };
    const QByteArray tls("\x16\x03\x01\x02\x00\x01\x00", 7);
    const QList<Row> rows = {
        {"the request line split", {"GET /callback?code=c1&sta", "te=s1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"}, true},
        {"the empty line last", {"GET /callback?code=c2 HTTP/1.1\r\n", "Host: 127.0.0.1\r\n", "\r\n"}, true},
        {"not HTTP: answered at once", {tls}, true},
        {"a head never finished is dropped", {"GET /callback?code=c3 HTTP/1.1\r\n"}, false},
    };
    for (const Row &r : rows) {
        requests.clear();
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, listener.port());
        ASSERT_TRUE(client.waitForConnected(2000)) << r.name;
        for (const QByteArray &piece : r.pieces) {
            client.write(piece);
            client.flush();
            test::spinFor(150);
        }
        QByteArray answer;
        EXPECT_TRUE(test::spinUntil([&] {
            answer += client.readAll();
            return client.state() == QAbstractSocket::UnconnectedState;
        }, 4000)) << r.name;
        answer += client.readAll();
        EXPECT_EQ(answer.endsWith("done"), r.answered) << r.name << ": " << answer.constData();
        EXPECT_EQ(requests.join('|').toStdString(), r.answered ? r.pieces.join().toStdString() : std::string()) << r.name;
    }
}
