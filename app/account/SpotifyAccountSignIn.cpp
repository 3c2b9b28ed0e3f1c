// The Spotify account's PKCE sign-in: the browser round trip over the loopback listener, the
// one exchange of its code, and the profile that names the linked user.
#include "account/SpotifyAccount.h"

#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <atomic>

#include "account/LoopbackListener.h"
#include "base/Log.h"
#include "core/CallbackRequest.h"
#include "core/Pkce.h"
#include "core/Settings.h"
#include "core/SpotifyAnswers.h"
#include "platform/PlatformTexts.h"

namespace velmora {

struct SpotifyAccount::SignIn {
    std::atomic<bool> done{false}; // the first finish wins
    Completion completion;
    QString verifier;
    QString stateParam;
    bool codeTaken = false;
    // Spotify's tokens are in hand and being kept: from here the sign-in ends with the keyring's
    // answer, never with the time-out (the user would read "timed out" and then be linked).
    bool linking = false;
    QPointer<LoopbackListener> listener;
    QPointer<QNetworkReply> exchangeReply; // the code's exchange while it waits for its answer
};

void SpotifyAccount::connect(Completion completion)
{
    const QString id = clientID();
    if (id.isEmpty()) {
        completion(QStringLiteral("Paste your Spotify Client ID first."));
        return;
    }
    if (signIn_ && signIn_->listener) {
        signIn_->listener->cancel();
        signIn_->listener->deleteLater();
    }
    signIn_.reset();

    auto *listener = new LoopbackListener(this);
    if (!listener->listen(port)) {
        delete listener;
        completion(PlatformTexts::portBusy());
        return;
    }

    auto signIn = std::make_shared<SignIn>();
    signIn->completion = std::move(completion);
    signIn->verifier = Pkce::randomString(64);
    signIn->stateParam = Pkce::randomString(16);
    signIn->listener = listener;
    signIn_ = signIn;

    const std::weak_ptr<SignIn> weak = signIn;
    listener->onRequest = [this, weak](const QByteArray &request, std::function<void(QByteArray)> reply) {
        if (const auto s = weak.lock())
            handleRequest(s, request, reply);
    };
    listener->onFailed = [this, weak](const QString &description) {
        if (const auto s = weak.lock())
            finish(s, QStringLiteral("Could not listen for Spotify's reply: ") + description);
    };

    const QUrl url = Pkce::authorizeURL(accountsBase(), id, Pkce::codeChallenge(signIn->verifier), signIn->stateParam);
    if (logSignInAddress)
        logLine(QStringLiteral("oauth url: ") + url.toString(QUrl::FullyEncoded));
    else
        QDesktopServices::openUrl(url);

    QTimer::singleShot(signInTimeoutMs, this, [this, signIn] {
        if (!signIn->linking)
            finish(signIn, QStringLiteral("Spotify sign-in timed out. Try again."));
    });
}

void SpotifyAccount::finish(const std::shared_ptr<SignIn> &signIn, std::optional<QString> message)
{
    if (signIn->done.exchange(true))
        return;
    if (signIn->listener) {
        signIn->listener->cancel();
        signIn->listener->deleteLater();
    }
    if (signIn->exchangeReply) // its answer would come too late: nothing of it is kept
        signIn->exchangeReply->abort();
    if (signIn_ == signIn)
        signIn_.reset();
    // Handed to the event loop so that the caller never re-enters a sign-in from inside one.
    QTimer::singleShot(0, this, [completion = signIn->completion, message] { completion(message); });
}

void SpotifyAccount::handleRequest(const std::shared_ptr<SignIn> &signIn, const QByteArray &request,
                                   const std::function<void(QByteArray)> &reply)
{
    const CallbackAnswer answer = answerCallback(parseCallbackRequest(request), signIn->stateParam, signIn->codeTaken);
    reply(answer.reply);
    switch (answer.kind) {
    case CallbackAnswer::Kind::notFound:
    case CallbackAnswer::Kind::repeated:
        break;
    case CallbackAnswer::Kind::refused:
        logLine(QStringLiteral("Spotify sign-in: refused a callback that did not carry this sign-in's state"));
        break;
    case CallbackAnswer::Kind::success:
        signIn->codeTaken = true; // a code is exchanged once: a reload only sees the thanks again
        exchange(signIn, answer.code);
        break;
    case CallbackAnswer::Kind::failed:
        finish(signIn, answer.message);
        break;
    }
}

void SpotifyAccount::exchange(const std::shared_ptr<SignIn> &signIn, const QString &code)
{
    const QList<QPair<QString, QString>> fields = {
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code"), code},
        {QStringLiteral("redirect_uri"), Pkce::redirectURI},
        {QStringLiteral("client_id"), clientID()},
        {QStringLiteral("code_verifier"), signIn->verifier},
    };
    signIn->exchangeReply = tokenRequest(fields, [this, signIn](std::optional<QString> transportFailure,
                                                                const SpotifyAnswers::TokenAnswer &answer) {
        if (signIn->done) // the sign-in ended (timed out) while the answer was on its way: dropped
            return;
        if (transportFailure) {
            finish(signIn, transportFailure);
            return;
        }
        // A refused code (used twice, expired) fails this sign-in; a stored link stays as it is.
        if (!answer.accessToken) {
            finish(signIn, answer.refusal);
            return;
        }
        signIn->linking = true;
        accessToken_ = answer.accessToken;
        expires_ = clock_.now() + answer.lifetime;
        if (answer.refreshToken)
            storeRefreshToken(*answer.refreshToken, [this, signIn](std::optional<QString> message) {
                if (message)
                    finish(signIn, message);
                else
                    fetchProfile(signIn);
            });
        else
            fetchProfile(signIn);
    });
}

void SpotifyAccount::fetchProfile(const std::shared_ptr<SignIn> &signIn)
{
    api(QStringLiteral("GET"), QStringLiteral("/v1/me"), std::nullopt,
        [this, signIn](std::optional<QByteArray> data, int status, std::optional<QString>) {
            const QJsonDocument doc = QJsonDocument::fromJson(data.value_or(QByteArray()));
            if (status == 200 && doc.isObject()) {
                const QJsonObject me = doc.object();
                if (me.value(QLatin1String("display_name")).isString())
                    settings_.set(Settings::spotifyUser, me.value(QLatin1String("display_name")).toString());
                else if (me.value(QLatin1String("id")).isString())
                    settings_.set(Settings::spotifyUser, me.value(QLatin1String("id")).toString());
                else
                    settings_.set(Settings::spotifyUser, QString());
            }
            emit linkChanged();
            finish(signIn, std::nullopt);
        });
}

} // namespace velmora
