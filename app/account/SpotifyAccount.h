// The Spotify account: the client ID, the tokens, the sign-in through the browser and a loopback
// listener (OAuth with PKCE, no client secret), authenticated Web API requests and Liked Songs.
// Every completion and signal comes on the main thread. Never logs or shows a token.
#pragma once
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "base/Clock.h"
#include "core/Media.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace velmora {

class SecretStore;
class Settings;
namespace SpotifyAnswers {
struct TokenAnswer;
}
using SpotifyTokenAnswer = SpotifyAnswers::TokenAnswer;

class SpotifyAccount : public QObject {
    Q_OBJECT
public:
    // A finished operation: nothing on success, else an English sentence for the user.
    using Completion = std::function<void(std::optional<QString> message)>;
    // An authenticated Web API answer: body (none after a transport failure), HTTP status (0 when
    // there is none) and the message for the user when the request failed.
    using ApiCompletion = std::function<void(std::optional<QByteArray> data, int status, std::optional<QString> message)>;

    static constexpr quint16 port = 8972;

    // Keeps the client ID, the user's name and the pending removal in `settings`, the refresh
    // token in `store`.
    SpotifyAccount(Settings &settings, std::shared_ptr<SecretStore> store, const Clock &clock = Clock::system(),
                   QObject *parent = nullptr);
    ~SpotifyAccount() override;

    // "spotifyClientID", trimmed when read and written; empty when absent.
    QString clientID() const;
    void setClientID(const QString &id);
    // The signed-in user's display name (else id) from "spotifyUser"; empty when unknown.
    QString user() const;

    // True when a refresh token is stored and the client ID is not empty. The secret store is
    // read in the background on first need: until that answer the account reads as not connected,
    // and linkChanged comes once a stored token is found. A read the keyring refused (locked, not
    // running) is tried again at the next need: a request, or recheck().
    bool isConnected() const;
    // Reads the keyring again when its last answer was a refusal, and retries a write or a
    // removal it refused (the settings window calls this when it opens).
    void recheck();
    // True while a sign-in waits for the browser or exchanges its code.
    bool isSigningIn() const;

    // Starts a sign-in; `completion` runs exactly once. A new sign-in closes the listener of an
    // earlier one still under way; that one then ends at its own time-out.
    void connect(Completion completion);
    // Forgets the account (refresh token, "spotifyUser", the access token), then announces linkChanged.
    // When the keyring refuses the removal, keyringProblem says so and the removal is tried
    // again (also at the next start, which never takes that token as a link).
    void disconnect();


    // Liked Songs, by the song's Spotify track id (spotifySongID).
    // Whether the song is in Liked Songs; none when that could not be found out.
    void isLiked(const QString &trackID, std::function<void(std::optional<bool>)> completion);
    // Adds (true) or removes (false) the song.
    void setLiked(const QString &trackID, bool liked, Completion completion);

    // The endpoint bases, from the preferences "spotifyAccountsBase" and "spotifyApiBase".
    QUrl accountsBase() const;
    QUrl apiBase() const;

    // How long a sign-in waits for the browser; tests shorten it.
    int signInTimeoutMs = 300'000;
    // The sign-in address goes to the log instead of the browser (VELMORA_NO_BROWSER=1).
    bool logSignInAddress = false;
    // How long after a refused keyring write or removal it is tried again; tests shorten it.
    int keyringRetryMs = 60'000;
    // Test hooks: the access token's expiry on the injected clock (seconds), and whether one is held.
    double accessTokenExpiry() const { return expires_; }
    bool hasAccessToken() const { return accessToken_.has_value(); }

    // An authenticated Web API request (path starting with "/v1/", optional JSON body).
    void api(const QString &method, const QString &path, const std::optional<QByteArray> &json,
             ApiCompletion completion);

signals:
    // After a sign-in or a disconnect (and when a stored link is found at start).
    void linkChanged();
    // The keyring refused to keep or remove the link: an English sentence for the user.
    void keyringProblem(const QString &message);

private:
    struct SignIn;
    using TokenCompletion = std::function<void(std::optional<QString> token, std::optional<QString> message)>;

    // Runs `next` once the stored refresh token has been looked up (at once when it is known).
    void whenTokenKnown(std::function<void()> next);
    void tokenKnown(bool readRefused);
    void storeRefreshToken(const QString &token, Completion done);
    // A refresh brought a new refresh token: it is used from now on, and written until the keyring takes it.
    void keepRotatedToken(const QString &token);
    void writeUnsaved();
    void removeStored();
    void retryKeyringLater();
    void forget();
    void finish(const std::shared_ptr<SignIn> &signIn, std::optional<QString> message);
    void handleRequest(const std::shared_ptr<SignIn> &signIn, const QByteArray &request,
                       const std::function<void(QByteArray)> &reply);
    void exchange(const std::shared_ptr<SignIn> &signIn, const QString &code);
    void fetchProfile(const std::shared_ptr<SignIn> &signIn);
    // Posts to the token endpoint; the reply, until it finished (aborting it answers `done` with a failure).
    QNetworkReply *tokenRequest(const QList<QPair<QString, QString>> &fields,
                                std::function<void(std::optional<QString> transportFailure, const SpotifyTokenAnswer &answer)> done);
    void withToken(TokenCompletion completion);
    // One refresh at a time: every caller that needs a token meanwhile waits for its answer.
    void refresh();

    Settings &settings_;
    std::shared_ptr<SecretStore> store_;
    const Clock &clock_;
    QNetworkAccessManager *network_;

    std::optional<QString> accessToken_; // memory only
    double expires_ = -1e18;              // the distant past
    std::optional<QString> refreshToken_; // memory copy of the stored secret
    bool tokenLoaded_ = false;
    bool tokenLoading_ = false;
    int tokenGeneration_ = 0;             // bumped by every write or removal; stale reads are dropped
    QList<std::function<void()>> tokenWaiters_;
    bool refreshing_ = false;
    QList<TokenCompletion> refreshWaiters_;
    bool unsaved_ = false;                // refreshToken_ is not yet in the keyring
    bool retryScheduled_ = false;

    std::shared_ptr<SignIn> signIn_;      // the sign-in under way
};

} // namespace velmora
