// The Spotify account: client ID, tokens, the PKCE sign-in over the loopback listener, and the
// authenticated Web API request. Everything runs on the main thread; the network answers arrive
// there too, so the token pair needs no lock. No token ever reaches a log line, a preference or
// a message.
#include "account/SpotifyAccount.h"

#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <atomic>

#include "account/LoopbackListener.h"
#include "base/Log.h"
#include "core/CallbackRequest.h"
#include "core/Pkce.h"
#include "core/Prefs.h"
#include "core/SpotifyAnswers.h"
#include "platform/SecretStore.h"

namespace velmora {

namespace {
const QString refreshTokenAccount = QStringLiteral("spotifyRefreshToken");
constexpr int requestTimeoutMs = 60'000;
constexpr double distantPast = -1e18;

QString keyringFailure(const QString &error)
{
    return QStringLiteral("Velmora could not keep the Spotify link: no keyring (Secret Service) answered (%1). "
                          "Start or unlock your desktop's keyring and connect again.")
        .arg(error);
}

// The HTTP status of a finished reply, 0 when there is none.
int statusOf(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The answer never arrived whole: no connection, a connection lost mid-answer, a time-out. Qt
// numbers these below 200; higher numbers only restate an HTTP status that did arrive.
bool isTransportFailure(const QNetworkReply *reply)
{
    return reply->error() != QNetworkReply::NoError && (reply->error() < 200 || statusOf(reply) == 0);
}
} // namespace

struct SpotifyAccount::SignIn {
    std::atomic<bool> done{false}; // the first finish wins
    Completion completion;
    QString verifier;
    QString stateParam;
    QPointer<LoopbackListener> listener;
};

SpotifyAccount &SpotifyAccount::shared()
{
    static SpotifyAccount *account = new SpotifyAccount(SecretStore::create());
    return *account;
}

SpotifyAccount::SpotifyAccount(std::shared_ptr<SecretStore> store, const Clock &clock, QObject *parent)
    : QObject(parent), store_(std::move(store)), clock_(clock), network_(new QNetworkAccessManager(this))
{
    // Without a client ID the account cannot be connected: the keyring is not even asked.
    if (!clientID().isEmpty())
        whenTokenKnown({});
}

SpotifyAccount::~SpotifyAccount() = default;

QString SpotifyAccount::clientID() const
{
    return Prefs::stringValue(QLatin1String(Prefs::spotifyClientIDKey)).trimmed();
}

void SpotifyAccount::setClientID(const QString &id)
{
    Prefs::setString(QLatin1String(Prefs::spotifyClientIDKey), id.trimmed());
    if (!id.trimmed().isEmpty())
        whenTokenKnown({});
}

QString SpotifyAccount::user() const
{
    return Prefs::stringValue(QLatin1String(Prefs::spotifyUserKey));
}

bool SpotifyAccount::isConnected() const
{
    return refreshToken_.has_value() && !clientID().isEmpty();
}

bool SpotifyAccount::isSigningIn() const
{
    return signIn_ != nullptr;
}

QUrl SpotifyAccount::accountsBase()
{
    return QUrl(Prefs::stringValue(QLatin1String(Prefs::spotifyAccountsBaseKey),
                                   QLatin1String(Prefs::spotifyAccountsBaseDefault)));
}

QUrl SpotifyAccount::apiBase()
{
    return QUrl(Prefs::stringValue(QLatin1String(Prefs::spotifyApiBaseKey), QLatin1String(Prefs::spotifyApiBaseDefault)));
}

// ---- The stored refresh token ----

void SpotifyAccount::whenTokenKnown(std::function<void()> next)
{
    if (tokenLoaded_) {
        if (next)
            next();
        return;
    }
    if (next)
        tokenWaiters_ << std::move(next);
    if (tokenLoading_)
        return;
    tokenLoading_ = true;
    const QPointer<SpotifyAccount> self(this);

    // An older Velmora kept the token in the preferences: move it into the keyring. The
    // preference goes only once the keyring holds it, so a missing keyring loses no link.
    const QString legacy = Prefs::stringValue(QLatin1String(Prefs::spotifyRefreshTokenKey));
    if (!legacy.isEmpty()) {
        refreshToken_ = legacy;
        ++tokenGeneration_;
        store_->write(refreshTokenAccount, legacy, [self](std::optional<QString> error) {
            if (error)
                logLine(QStringLiteral("Spotify: the refresh token stays in the old place until a keyring answers (%1)")
                            .arg(*error));
            else
                Prefs::remove(QLatin1String(Prefs::spotifyRefreshTokenKey));
            if (self)
                self->tokenKnown();
        });
        return;
    }

    const int generation = tokenGeneration_;
    store_->read(refreshTokenAccount, [self, generation](SecretStore::ReadResult result) {
        if (!self)
            return;
        if (result.error)
            logLine(QStringLiteral("Spotify: no keyring answered (%1)").arg(*result.error));
        if (generation == self->tokenGeneration_) // nothing written or removed meanwhile
            self->refreshToken_ = result.secret;
        self->tokenKnown();
    });
}

void SpotifyAccount::tokenKnown()
{
    const bool wasLoaded = tokenLoaded_;
    tokenLoaded_ = true;
    tokenLoading_ = false;
    const auto waiters = std::exchange(tokenWaiters_, {});
    for (const auto &next : waiters)
        next();
    // A link found at start changes what the panel and the settings show.
    if (!wasLoaded && isConnected() && onChange)
        onChange();
}

void SpotifyAccount::storeRefreshToken(const QString &token, Completion done)
{
    ++tokenGeneration_;
    const QPointer<SpotifyAccount> self(this);
    store_->write(refreshTokenAccount, token, [self, token, done = std::move(done)](std::optional<QString> error) {
        if (!self)
            return;
        if (error) {
            // Without a place for the refresh token the link cannot last: keep nothing.
            self->accessToken_.reset();
            self->expires_ = distantPast;
            done(keyringFailure(*error));
            return;
        }
        self->refreshToken_ = token;
        self->tokenLoaded_ = true;
        Prefs::remove(QLatin1String(Prefs::spotifyRefreshTokenKey));
        done(std::nullopt);
    });
}

void SpotifyAccount::disconnect()
{
    ++tokenGeneration_;
    refreshToken_.reset();
    tokenLoaded_ = true;
    store_->remove(refreshTokenAccount, [](std::optional<QString> error) {
        if (error)
            logLine(QStringLiteral("Spotify: could not remove the refresh token from the keyring (%1)").arg(*error));
    });
    Prefs::remove(QLatin1String(Prefs::spotifyRefreshTokenKey));
    Prefs::remove(QLatin1String(Prefs::spotifyUserKey));
    accessToken_.reset();
    expires_ = distantPast;
    if (onChange)
        onChange();
}

// ---- Sign-in ----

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
        completion(QStringLiteral("Port 8972 is busy on this Mac. Quit the app using it and try again."));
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
    if (qEnvironmentVariable("VELMORA_NO_BROWSER") == QLatin1String("1"))
        logLine(QStringLiteral("oauth url: ") + url.toString(QUrl::FullyEncoded));
    else
        QDesktopServices::openUrl(url);

    QTimer::singleShot(signInTimeoutMs, this, [this, signIn] {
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
    if (signIn_ == signIn)
        signIn_.reset();
    // Handed to the event loop so that the caller never re-enters a sign-in from inside one.
    QTimer::singleShot(0, this, [completion = signIn->completion, message] { completion(message); });
}

void SpotifyAccount::handleRequest(const std::shared_ptr<SignIn> &signIn, const QByteArray &request,
                                   const std::function<void(QByteArray)> &reply)
{
    const CallbackAnswer answer = answerCallback(parseCallbackRequest(request), signIn->stateParam);
    reply(answer.reply);
    switch (answer.kind) {
    case CallbackAnswer::Kind::notFound:
        break;
    case CallbackAnswer::Kind::success:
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
    tokenRequest(fields, [this, signIn](std::optional<QString> message) {
        if (message) {
            finish(signIn, message);
            return;
        }
        api(QStringLiteral("GET"), QStringLiteral("/v1/me"), std::nullopt,
            [this, signIn](std::optional<QByteArray> data, int status, std::optional<QString>) {
                const QJsonDocument doc = QJsonDocument::fromJson(data.value_or(QByteArray()));
                if (status == 200 && doc.isObject()) {
                    const QJsonObject me = doc.object();
                    const QString key = QLatin1String(Prefs::spotifyUserKey);
                    if (me.value(QLatin1String("display_name")).isString())
                        Prefs::setString(key, me.value(QLatin1String("display_name")).toString());
                    else if (me.value(QLatin1String("id")).isString())
                        Prefs::setString(key, me.value(QLatin1String("id")).toString());
                    else
                        Prefs::remove(key);
                }
                if (onChange)
                    onChange();
                finish(signIn, std::nullopt);
            });
    });
}

// ---- Tokens and requests ----

void SpotifyAccount::tokenRequest(const QList<QPair<QString, QString>> &fields, Completion completion)
{
    QNetworkRequest request(Pkce::joinURL(accountsBase(), QStringLiteral("/api/token")));
    request.setTransferTimeout(requestTimeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = network_->post(request, Pkce::formBody(fields));
    QObject::connect(reply, &QNetworkReply::finished, this, [this, reply, completion = std::move(completion)] {
        reply->deleteLater();
        const int status = statusOf(reply);
        if (isTransportFailure(reply)) {
            completion(SpotifyAnswers::transportFailure(reply->errorString()));
            return;
        }
        const SpotifyAnswers::TokenAnswer answer = SpotifyAnswers::readTokenAnswer(status, reply->readAll());
        if (answer.accessToken) {
            accessToken_ = answer.accessToken;
            expires_ = clock_.now() + answer.lifetime;
            if (answer.refreshToken)
                storeRefreshToken(*answer.refreshToken, completion);
            else
                completion(std::nullopt); // a refresh answer without one keeps the stored token
            return;
        }
        if (answer.grantGone)
            disconnect();
        completion(answer.message);
    });
}

void SpotifyAccount::withToken(TokenCompletion completion)
{
    if (accessToken_ && clock_.now() < expires_) {
        completion(accessToken_, std::nullopt);
        return;
    }
    whenTokenKnown([this, completion = std::move(completion)] {
        if (!refreshToken_ || clientID().isEmpty()) {
            completion(std::nullopt, QStringLiteral("Spotify is not connected."));
            return;
        }
        const QList<QPair<QString, QString>> fields = {
            {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
            {QStringLiteral("refresh_token"), *refreshToken_},
            {QStringLiteral("client_id"), clientID()},
        };
        tokenRequest(fields, [this, completion](std::optional<QString> message) {
            if (message)
                completion(std::nullopt, message);
            else
                completion(accessToken_, std::nullopt);
        });
    });
}

void SpotifyAccount::api(const QString &method, const QString &path, const std::optional<QByteArray> &json,
                         ApiCompletion completion)
{
    withToken([this, method, path, json, completion = std::move(completion)](std::optional<QString> token,
                                                                            std::optional<QString> message) {
        if (!token) {
            completion(std::nullopt, 0, message);
            return;
        }
        QNetworkRequest request(Pkce::joinURL(apiBase(), path));
        request.setTransferTimeout(requestTimeoutMs);
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
        if (json)
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply *reply = network_->sendCustomRequest(request, method.toLatin1(), json.value_or(QByteArray()));
        QObject::connect(reply, &QNetworkReply::finished, this, [reply, method, path, completion] {
            reply->deleteLater();
            const int status = statusOf(reply);
            if (isTransportFailure(reply)) {
                completion(std::nullopt, 0, SpotifyAnswers::transportFailure(reply->errorString()));
                return;
            }
            const QByteArray body = reply->readAll();
            if (status >= 400) {
                logLine(QStringLiteral("Spotify %1 %2 -> %3 %4").arg(method, path).arg(status).arg(QString::fromUtf8(body)));
                completion(body, status, SpotifyAnswers::apiFailure(status, body));
                return;
            }
            completion(body, status, std::nullopt);
        });
    });
}

} // namespace velmora
