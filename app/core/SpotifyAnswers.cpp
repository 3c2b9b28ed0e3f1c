// Reading Spotify's token and Web API answers into tokens, lifetimes and user messages.
#include "core/SpotifyAnswers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace velmora::SpotifyAnswers {

namespace {
// Turns an HTTP status and a raw JSON body into values a caller can act on: tokens with a
// lifetime, a sentence for the user, or a yes or no. The token and error readers go through
// objectOf, which gives an empty object for a body that is not a JSON object, so their lookups
// come back undefined and fall to the defaults. Nothing is kept between calls.
QJsonObject objectOf(const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    return doc.isObject() ? doc.object() : QJsonObject();
}

bool isInteger(const QJsonValue &v)
{
    // 3600 and 3600.0 pass, while 3599.5 and the quoted text "3600" do not.
    return v.isDouble() && std::isfinite(v.toDouble()) && std::floor(v.toDouble()) == v.toDouble();
}
} // namespace

TokenAnswer readTokenAnswer(int status, const QByteArray &body)
{
    const QJsonObject json = objectOf(body);
    TokenAnswer answer;
    if (status == 200 && json.value(QLatin1String("access_token")).isString()) {
        answer.accessToken = json.value(QLatin1String("access_token")).toString();
        const QJsonValue expiresIn = json.value(QLatin1String("expires_in"));
        // The minute taken off ends the lifetime before the announced one does: 3600 gives 3540,
        // the same as the fallback for a missing or fractional value.
        answer.lifetime = isInteger(expiresIn) ? expiresIn.toDouble() - 60 : 3540;
        if (json.value(QLatin1String("refresh_token")).isString())
            answer.refreshToken = json.value(QLatin1String("refresh_token")).toString();
        return answer;
    }
    // A 200 without a textual access token also ends up here and is treated as a refusal.
    const QJsonValue description = json.value(QLatin1String("error_description"));
    const QJsonValue error = json.value(QLatin1String("error"));
    const QString reason = description.isString() ? description.toString()
        : error.isString()                        ? error.toString()
                                                  : QStringLiteral("HTTP %1").arg(status);
    // Spotify names an expired or revoked refresh token with the error code "invalid_grant" and a
    // description such as "Invalid refresh token": the code counts as well as the reason.
    answer.grantGone = reason.contains(QLatin1String("invalid_grant")) || reason.toLower().contains(QLatin1String("revoked"))
        || error.toString() == QLatin1String("invalid_grant");
    answer.refusal = QStringLiteral("Spotify refused the sign-in: ") + reason;
    answer.message = answer.grantGone ? QStringLiteral("The Spotify link expired. Connect Spotify again in Settings.")
                                      : answer.refusal;
    return answer;
}

QString transportFailure(const QString &description)
{
    return QStringLiteral("No internet connection (") + description + QStringLiteral(").");
}

QString apiFailure(int status, const QByteArray &body)
{
    const QJsonValue message = objectOf(body).value(QLatin1String("error")).toObject().value(QLatin1String("message"));
    // The cut at 120 characters keeps a long body, such as an HTML error page, from filling the
    // message.
    const QString detail = message.isString() ? message.toString() : QString::fromUtf8(body).left(120);
    QString text = QStringLiteral("Spotify said: ") + (detail.isEmpty() ? QStringLiteral("error") : detail)
        + QStringLiteral(" (%1)").arg(status);
    if (status == 403 && detail.toLower().contains(QLatin1String("scope")))
        text += QStringLiteral(". Click Disconnect, then Connect Spotify again and accept.");
    return text;
}

std::optional<bool> likedAnswer(int status, const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    // A lookup that failed gives nullopt, so it stays distinct from [false], which is a definite
    // no.
    if (status != 200 || !doc.isArray() || doc.array().isEmpty() || !doc.array().first().isBool())
        return std::nullopt;
    return doc.array().first().toBool();
}

} // namespace velmora::SpotifyAnswers
