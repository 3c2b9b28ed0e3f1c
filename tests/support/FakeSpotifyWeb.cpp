// The local fake of Spotify's accounts service and Web API, and a tiny browser for the sign-in.
#include "support/FakeSpotifyWeb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "core/Settings.h"
#include "support/Wait.h"

namespace velmora::test {

// Plays both Spotify services with handlers on one LocalHttpServer, whose request record the query
// methods later filter by path. The handlers capture `this` and read the answer fields when a
// request arrives, so a test may change tokenAnswer, profileAnswer, libraryAnswer or code at any
// point before that request. In a sign-in, browse calls /authorize and follows the redirect to the
// caller's own callback, carrying the code and state. The library routes share `liked`, so a PUT
// shows up in the next contains answer.
FakeSpotifyWeb::FakeSpotifyWeb()
{
    server.route("/authorize", [this](const LocalHttpServer::Request &r) {
        const QUrlQuery query(QUrl(QString::fromUtf8(r.target)).query());
        // The redirect address arrives percent-encoded inside the query, so it is fully decoded
        // before being parsed as a URL. setQuery then replaces any query it had: with code
        // "code-1" and state "abc" it ends in "?code=code-1&state=abc".
        QUrl back(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        back.setQuery(QStringLiteral("code=%1&state=%2").arg(code, query.queryItemValue(QStringLiteral("state"))));
        Response redirect(302, {}, "text/html");
        redirect.headers << qMakePair(QByteArray("Location"), back.toEncoded());
        return redirect;
    });
    server.route("/api/token", [this](const LocalHttpServer::Request &) { return tokenAnswer; });
    server.route("/v1/me", [this](const LocalHttpServer::Request &) { return profileAnswer; });
    server.route("/v1/me/library", [this](const LocalHttpServer::Request &r) {
        // A set libraryAnswer returns before the switch on the method, so `liked` stays unchanged.
        // The contains route does not look at it and keeps answering from `liked`.
        if (libraryAnswer)
            return *libraryAnswer;
        const QString uri = QUrlQuery(QUrl(QString::fromUtf8(r.target)).query()).queryItemValue(QStringLiteral("uris"));
        if (r.method == "PUT")
            liked.insert(uri);
        else if (r.method == "DELETE")
            liked.remove(uri);
        return json(200, {});
    });
    server.route("/v1/me/library/contains", [this](const LocalHttpServer::Request &r) {
        const QString uri = QUrlQuery(QUrl(QString::fromUtf8(r.target)).query()).queryItemValue(QStringLiteral("uris"));
        return json(200, liked.contains(uri) ? "[true]" : "[false]");
    });
}

void FakeSpotifyWeb::useIn(Settings &settings) const
{
    // One base serves both settings because the paths do not overlap: /authorize and /api/token on
    // one side, /v1/ on the other.
    settings.set(Settings::spotifyAccountsBase, base());
    settings.set(Settings::spotifyApiBase, base());
}

LocalHttpServer::Response FakeSpotifyWeb::json(int status, const QByteArray &body)
{
    return Response(status, body, "application/json");
}

LocalHttpServer::Response FakeSpotifyWeb::token(const QString &access, std::optional<int> expiresIn,
                                                std::optional<QString> refresh)
{
    QJsonObject o{{QStringLiteral("access_token"), access}, {QStringLiteral("token_type"), QStringLiteral("Bearer")}};
    // An absent value leaves its key out of the object instead of writing null.
    if (expiresIn)
        o.insert(QStringLiteral("expires_in"), *expiresIn);
    if (refresh)
        o.insert(QStringLiteral("refresh_token"), *refresh);
    return json(200, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QList<QUrlQuery> FakeSpotifyWeb::tokenForms() const
{
    QList<QUrlQuery> forms;
    for (const auto &r : server.requests())
        if (r.path() == "/api/token")
            forms << QUrlQuery(QString::fromUtf8(r.body));
    return forms;
}

QStringList FakeSpotifyWeb::apiCalls() const
{
    QStringList calls;
    for (const auto &r : server.requests())
        if (r.path().startsWith("/v1/"))
            calls << QString::fromUtf8(r.method + ' ' + r.target);
    return calls;
}

QByteArray FakeSpotifyWeb::lastAuthorization() const
{
    // Walks the record backwards, so the newest /v1/ request wins and token requests are skipped.
    // The key is in lower case because the server stores header names that way.
    for (auto it = server.requests().crbegin(); it != server.requests().crend(); ++it)
        if (it->path().startsWith("/v1/"))
            return it->headers.value("authorization");
    return {};
}

QByteArray FakeSpotifyWeb::browse(const QUrl &url, int timeoutMs)
{
    QNetworkAccessManager browser;
    QNetworkRequest request(url);
    // Follows the plain http redirect to the callback; without following, the page would be the
    // empty body of the 302.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = browser.get(request);
    QByteArray page;
    spinUntil([reply] { return reply->isFinished(); }, timeoutMs);
    if (reply->isFinished())
        page = reply->readAll();
    // The reply is also a child of `browser`, so one still running after the time-out ends with it
    // on return.
    reply->deleteLater();
    return page;
}

} // namespace velmora::test
