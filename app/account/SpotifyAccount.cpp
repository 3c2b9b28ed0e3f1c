// The Spotify account: client ID, the refresh token in the keyring, the access token and the
// authenticated Web API request. Everything runs on the main thread; the network answers arrive
// there too, so the token pair needs no lock. No token ever reaches a log line, a preference or
// a message. The sign-in itself lives in SpotifyAccountSignIn.cpp.
#include "account/SpotifyAccount.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include "base/Log.h"
#include "core/Pkce.h"
#include "core/Settings.h"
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

SpotifyAccount::SpotifyAccount(Settings &settings, std::shared_ptr<SecretStore> store, const Clock &clock,
                               QObject *parent)
    : QObject(parent), settings_(settings), store_(std::move(store)), clock_(clock), network_(new QNetworkAccessManager(this))
{
    // Without a client ID the account cannot be connected: the keyring is not even asked.
    if (!clientID().isEmpty())
        whenTokenKnown({});
}

SpotifyAccount::~SpotifyAccount() = default;

QString SpotifyAccount::clientID() const
{
    return settings_.value(Settings::spotifyClientID);
}

void SpotifyAccount::setClientID(const QString &id)
{
    settings_.set(Settings::spotifyClientID, id);
    if (!id.trimmed().isEmpty())
        whenTokenKnown({});
}

QString SpotifyAccount::user() const
{
    return settings_.value(Settings::spotifyUser);
}

bool SpotifyAccount::isConnected() const
{
    return refreshToken_.has_value() && !clientID().isEmpty();
}

bool SpotifyAccount::isSigningIn() const
{
    return signIn_ != nullptr;
}

QUrl SpotifyAccount::accountsBase() const
{
    return settings_.value(Settings::spotifyAccountsBase);
}

QUrl SpotifyAccount::apiBase() const
{
    return settings_.value(Settings::spotifyApiBase);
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

    // A link the user removed while the keyring refused: finish removing it, never take it back.
    if (settings_.value(Settings::spotifyForgetPending)) {
        refreshToken_.reset();
        removeStored();
        tokenKnown(false);
        return;
    }

    // An older Velmora kept the token in the preferences: move it into the keyring. The
    // preference goes only once the keyring holds it, so a missing keyring loses no link.
    const QString legacy = settings_.value(Settings::legacyRefreshToken);
    if (!legacy.isEmpty()) {
        refreshToken_ = legacy;
        ++tokenGeneration_;
        store_->write(refreshTokenAccount, legacy, [self](std::optional<QString> error) {
            if (error)
                logLine(QStringLiteral("Spotify: the refresh token stays in the old place until a keyring answers (%1)")
                            .arg(*error));
            else if (self)
                self->settings_.remove(Settings::legacyRefreshToken);
            if (self)
                self->tokenKnown(false);
        });
        return;
    }

    const int generation = tokenGeneration_;
    store_->read(refreshTokenAccount, [self, generation](SecretStore::ReadResult result) {
        if (!self)
            return;
        if (result.error)
            logLine(QStringLiteral("Spotify: no keyring answered (%1); asking again at the next need").arg(*result.error));
        else if (generation == self->tokenGeneration_) // nothing written or removed meanwhile
            self->refreshToken_ = result.secret;
        self->tokenKnown(result.error.has_value() && generation == self->tokenGeneration_);
    });
}

void SpotifyAccount::tokenKnown(bool readRefused)
{
    const bool wasLoaded = tokenLoaded_;
    // A refused read is no answer: the next need asks again (a locked keyring may be open by then).
    tokenLoaded_ = !readRefused;
    tokenLoading_ = false;
    const auto waiters = std::exchange(tokenWaiters_, {});
    for (const auto &next : waiters)
        next();
    // A link found at start (or at a later read) changes what the panel and the settings show.
    if (!wasLoaded && tokenLoaded_ && isConnected())
        emit linkChanged();
}

void SpotifyAccount::recheck()
{
    if (!clientID().isEmpty())
        whenTokenKnown({});
    if (unsaved_)
        writeUnsaved();
    if (settings_.value(Settings::spotifyForgetPending))
        removeStored();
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
        self->unsaved_ = false;
        self->tokenLoaded_ = true;
        self->settings_.remove(Settings::legacyRefreshToken);
        self->settings_.remove(Settings::spotifyForgetPending); // a new link replaces the old one
        done(std::nullopt);
    });
}

void SpotifyAccount::keepRotatedToken(const QString &token)
{
    // The service may already have retired the old token: the new one is used from now on,
    // whether or not the keyring takes it at once.
    ++tokenGeneration_;
    refreshToken_ = token;
    tokenLoaded_ = true;
    unsaved_ = true;
    writeUnsaved();
}

void SpotifyAccount::writeUnsaved()
{
    if (!unsaved_ || !refreshToken_)
        return;
    const QString token = *refreshToken_;
    const QPointer<SpotifyAccount> self(this);
    store_->write(refreshTokenAccount, token, [self, token](std::optional<QString> error) {
        if (!self || !self->unsaved_ || self->refreshToken_ != token)
            return; // replaced or removed meanwhile
        if (!error) {
            self->unsaved_ = false;
            return;
        }
        logLine(QStringLiteral("Spotify: the keyring refused the new refresh token (%1); it is kept in memory and "
                               "written again later").arg(*error));
        self->retryKeyringLater();
    });
}

void SpotifyAccount::removeStored()
{
    // The user hears of a refusal once, at the removal they asked for; the retries are silent.
    const bool firstTry = !settings_.value(Settings::spotifyForgetPending);
    settings_.set(Settings::spotifyForgetPending, true);
    const int generation = tokenGeneration_;
    const QPointer<SpotifyAccount> self(this);
    store_->remove(refreshTokenAccount, [self, generation, firstTry](std::optional<QString> error) {
        if (!self || generation != self->tokenGeneration_)
            return; // a new link was stored meanwhile
        if (!error) {
            self->settings_.remove(Settings::spotifyForgetPending);
            return;
        }
        logLine(QStringLiteral("Spotify: could not remove the refresh token from the keyring (%1)").arg(*error));
        if (firstTry)
            emit self->keyringProblem(
                QStringLiteral("Velmora could not remove the Spotify link from your keyring (%1). It keeps trying; "
                               "unlock or start your keyring.")
                    .arg(*error));
        self->retryKeyringLater();
    });
}

void SpotifyAccount::retryKeyringLater()
{
    if (retryScheduled_)
        return;
    retryScheduled_ = true;
    QTimer::singleShot(keyringRetryMs, this, [this] {
        retryScheduled_ = false;
        if (unsaved_)
            writeUnsaved();
        if (settings_.value(Settings::spotifyForgetPending))
            removeStored();
    });
}

void SpotifyAccount::forget()
{
    ++tokenGeneration_;
    refreshToken_.reset();
    unsaved_ = false;
    tokenLoaded_ = true;
    removeStored();
    settings_.remove(Settings::legacyRefreshToken);
    settings_.set(Settings::spotifyUser, QString());
    accessToken_.reset();
    expires_ = distantPast;
}

void SpotifyAccount::disconnect()
{
    forget();
    emit linkChanged();
}

// ---- Tokens and requests ----

QNetworkReply *SpotifyAccount::tokenRequest(const QList<QPair<QString, QString>> &fields,
                                           std::function<void(std::optional<QString>, const SpotifyAnswers::TokenAnswer &)> done)
{
    QNetworkRequest request(Pkce::joinURL(accountsBase(), QStringLiteral("/api/token")));
    request.setTransferTimeout(requestTimeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = network_->post(request, Pkce::formBody(fields));
    QObject::connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        if (isTransportFailure(reply)) {
            done(SpotifyAnswers::transportFailure(reply->errorString()), SpotifyAnswers::TokenAnswer());
            return;
        }
        done(std::nullopt, SpotifyAnswers::readTokenAnswer(statusOf(reply), reply->readAll()));
    });
    return reply;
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
        if (unsaved_)
            writeUnsaved(); // a token the keyring refused earlier: try again now that it is needed
        refreshWaiters_ << completion;
        if (!refreshing_)
            refresh();
    });
}

void SpotifyAccount::refresh()
{
    refreshing_ = true;
    const QString sent = *refreshToken_;
    const QList<QPair<QString, QString>> fields = {
        {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
        {QStringLiteral("refresh_token"), sent},
        {QStringLiteral("client_id"), clientID()},
    };
    tokenRequest(fields, [this, sent](std::optional<QString> transportFailure, const SpotifyAnswers::TokenAnswer &answer) {
        refreshing_ = false;
        // The link changed while the answer was on its way (a new sign-in, a disconnect): this
        // answer speaks for a token that is no longer ours. Waiters start over with what is stored.
        if (refreshToken_ != sent) {
            const bool fresh = accessToken_ && clock_.now() < expires_; // from the new sign-in
            if (refreshToken_ && !fresh) {
                refresh();
                return;
            }
            transportFailure = fresh ? std::nullopt : std::optional<QString>(QStringLiteral("Spotify is not connected."));
            const auto waiters = std::exchange(refreshWaiters_, {});
            for (const TokenCompletion &waiter : waiters)
                waiter(fresh ? accessToken_ : std::nullopt, transportFailure);
            return;
        }
        std::optional<QString> message = transportFailure;
        if (!message && !answer.accessToken) {
            message = answer.message;
            if (answer.grantGone) { // the token sent is still the stored one (checked above)
                logLine(QStringLiteral("Spotify: the refresh token was refused; the link is removed"));
                disconnect();
            }
        } else if (!message) {
            accessToken_ = answer.accessToken;
            expires_ = clock_.now() + answer.lifetime;
            if (answer.refreshToken && *answer.refreshToken != sent)
                keepRotatedToken(*answer.refreshToken); // else the stored one stays
        }
        const auto waiters = std::exchange(refreshWaiters_, {});
        for (const TokenCompletion &waiter : waiters)
            waiter(message ? std::nullopt : accessToken_, message);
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
