// The PKCE pieces of the Spotify sign-in: verifier, challenge, authorize address, form body.
#include "core/Pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace velmora::Pkce {

QString randomString(int length, const std::function<quint32()> &random)
{
    const auto next = random ? random : [] { return QRandomGenerator::system()->generate(); };
    // The largest multiple of 66 that fits in 32 bits: values at or above it would favour the
    // first characters, so they are drawn again.
    constexpr quint64 range = (quint64(1) << 32) / alphabetSize * alphabetSize;
    QString out;
    out.reserve(length);
    while (out.size() < length) {
        const quint32 v = next();
        if (v < range)
            out += QLatin1Char(alphabet[v % alphabetSize]);
    }
    return out;
}

QString codeChallenge(const QString &verifier)
{
    const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QUrl joinURL(const QUrl &base, const QString &path)
{
    QString text = base.toString(QUrl::FullyEncoded);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return QUrl(text + path);
}

QUrl authorizeURL(const QUrl &accountsBase, const QString &clientID, const QString &challenge, const QString &state)
{
    // Every value is written fully percent-encoded, so "+" and "&" in a client ID stay literal.
    QByteArray query;
    const QList<QPair<QString, QString>> items = {
        {QStringLiteral("client_id"), clientID},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("redirect_uri"), redirectURI},
        {QStringLiteral("scope"), scope},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("code_challenge"), challenge},
        {QStringLiteral("state"), state},
    };
    QUrl url = joinURL(accountsBase, QStringLiteral("/authorize"));
    url.setQuery(QString::fromLatin1(formBody(items)), QUrl::StrictMode);
    return url;
}

QByteArray formBody(const QList<QPair<QString, QString>> &fields)
{
    QByteArray body;
    for (const auto &[name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        // toPercentEncoding keeps exactly letters, digits and "-._~".
        body += name.toUtf8() + '=' + value.toUtf8().toPercentEncoding();
    }
    return body;
}

} // namespace velmora::Pkce
