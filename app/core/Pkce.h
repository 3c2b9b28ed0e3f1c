// The PKCE pieces of the Spotify sign-in (RFC 7636, S256): random verifier and state texts, the
// code challenge, the authorize address and the token request's form body. Pure functions.
#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>

namespace velmora::Pkce {

// The unreserved characters of RFC 3986, 66 of them.
inline constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
inline constexpr int alphabetSize = sizeof(alphabet) - 1;

inline const QString redirectURI = QStringLiteral("http://127.0.0.1:8972/callback");
inline const QString scope = QStringLiteral("user-library-read user-library-modify");

// `length` characters drawn uniformly from the alphabet. `random` yields uniform 32-bit values
// (the system's cryptographic source by default); values of the biased top range are rejected.
QString randomString(int length, const std::function<quint32()> &random = {});

// Base64url of the SHA-256 of the verifier's UTF-8 bytes, without padding (43 characters).
QString codeChallenge(const QString &verifier);

// accounts base + "/authorize" with client_id, response_type, redirect_uri, scope,
// code_challenge_method, code_challenge and state, in that order.
QUrl authorizeURL(const QUrl &accountsBase, const QString &clientID, const QString &challenge, const QString &state);

// "name=value&..." with each value percent-encoded so that only letters, digits and "-._~" stay.
QByteArray formBody(const QList<QPair<QString, QString>> &fields);

// A base address with `path` appended ("https://host" + "/api/token"); a trailing slash of the
// base is dropped so that the path is not doubled.
QUrl joinURL(const QUrl &base, const QString &path);

} // namespace velmora::Pkce
