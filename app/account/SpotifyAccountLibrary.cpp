// The Spotify account's Liked Songs: which songs can be liked, the lookup and the toggle through
// the Web API's library endpoints. Answers arrive on the main thread.
#include "account/SpotifyAccount.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/SpotifyAnswers.h"

namespace velmora {

namespace {
const QString trackPrefix = QStringLiteral("spotify:track:");

// The id comes from another program (the player): percent-encoded, it can never add query items.
QString uriQuery(const QString &trackID)
{
    return QStringLiteral("?uris=") + trackPrefix + QString::fromLatin1(QUrl::toPercentEncoding(trackID));
}
} // namespace

void SpotifyAccount::isLiked(const QString &trackID, std::function<void(std::optional<bool>)> completion)
{
    api(QStringLiteral("GET"), QStringLiteral("/v1/me/library/contains") + uriQuery(trackID), std::nullopt,
        [completion = std::move(completion)](std::optional<QByteArray> data, int status, std::optional<QString>) {
            completion(SpotifyAnswers::likedAnswer(status, data.value_or(QByteArray())));
        });
}

void SpotifyAccount::setLiked(const QString &trackID, bool liked, Completion completion)
{
    const QJsonObject body{{QStringLiteral("uris"), QJsonArray{trackPrefix + trackID}}};
    api(liked ? QStringLiteral("PUT") : QStringLiteral("DELETE"), QStringLiteral("/v1/me/library") + uriQuery(trackID),
        QJsonDocument(body).toJson(QJsonDocument::Compact),
        [completion = std::move(completion)](std::optional<QByteArray>, int status, std::optional<QString> message) {
            if (status >= 200 && status <= 299)
                completion(std::nullopt);
            else
                completion(message.value_or(QStringLiteral("Spotify error %1").arg(status)));
        });
}

} // namespace velmora
