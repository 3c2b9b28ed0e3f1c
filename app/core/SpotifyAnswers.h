// How Velmora reads the Spotify accounts service's token answers and the Web API's answers:
// the tokens and lifetime, the reason of a refusal, the user's message and the Liked Songs lookup.
// Pure functions over status codes and bodies; never put a token into a message.
#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace velmora::SpotifyAnswers {

// A token answer (code exchange or refresh).
struct TokenAnswer {
    // Success: the access token, its usable lifetime in seconds (announced lifetime - 60, else
    // 3540) and the refresh token when the answer carries one.
    std::optional<QString> accessToken;
    double lifetime = 0;
    std::optional<QString> refreshToken;
    // Failure: the message for a refresh, and whether the grant is gone (invalid or revoked): a
    // refresh token that is gone ends the link. A sign-in's code exchange always ends with
    // `refusal` instead ("Spotify refused the sign-in: <reason>"): a code that is gone (used
    // twice, expired) fails that sign-in and says nothing about a stored link.
    std::optional<QString> message;
    QString refusal;
    bool grantGone = false;
};

TokenAnswer readTokenAnswer(int status, const QByteArray &body);

// "No internet connection (<description>)."
QString transportFailure(const QString &description);

// The message for a Web API answer with status 400 or above: "Spotify said: <detail> (<status>)",
// with the scope hint on a 403 about scopes.
QString apiFailure(int status, const QByteArray &body);

// The Liked Songs lookup: the first element of the JSON array of bools when the status is 200.
std::optional<bool> likedAnswer(int status, const QByteArray &body);

} // namespace velmora::SpotifyAnswers
