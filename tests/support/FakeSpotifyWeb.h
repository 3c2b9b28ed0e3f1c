// A local fake of Spotify's accounts service and Web API on 127.0.0.1 (port chosen by the OS):
// /authorize redirects to the loopback callback like the consent page, /api/token answers from
// `tokenAnswer`, /v1/me from `profileAnswer`, and the library endpoints keep a set of liked songs
// (or answer `libraryAnswer` when set). Every request is recorded. Also plays the browser.
#pragma once
#include <QSet>
#include <QUrlQuery>
#include <optional>

#include "support/LocalHttpServer.h"

namespace velmora {
class Settings;
}

namespace velmora::test {

class FakeSpotifyWeb {
public:
    using Response = LocalHttpServer::Response;

    FakeSpotifyWeb();

    // Points the settings "spotifyAccountsBase" and "spotifyApiBase" at this fake.
    void useIn(Settings &settings) const;
    QUrl base() const { return server.url(""); }

    // A JSON answer of the token endpoint.
    static Response token(const QString &access, std::optional<int> expiresIn, std::optional<QString> refresh);
    static Response json(int status, const QByteArray &body);

    Response tokenAnswer = token(QStringLiteral("access-1"), 3600, QStringLiteral("refresh-1"));
    Response profileAnswer = json(200, R"({"display_name":"Test Listener","id":"listener1"})");
    std::optional<Response> libraryAnswer; // unset: the fake library answers
    QString code = QStringLiteral("code-1"); // what /authorize hands back

    QSet<QString> liked; // track URIs in Liked Songs

    // The form fields of each token request, in order.
    QList<QUrlQuery> tokenForms() const;
    // Method and target of each Web API request ("PUT /v1/me/library?uris=...").
    QStringList apiCalls() const;
    // The Authorization header of the last Web API request.
    QByteArray lastAuthorization() const;

    // Plays the browser: requests `url`, follows redirects (to the loopback callback), returns the
    // final page (empty when no answer came within the time).
    static QByteArray browse(const QUrl &url, int timeoutMs = 10000);

    LocalHttpServer server;
};

} // namespace velmora::test
