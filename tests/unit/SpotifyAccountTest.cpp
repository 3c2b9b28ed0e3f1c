// The Spotify account against a local fake of the accounts service and the Web API, with an
// in-memory keyring: token refresh and its answers, the access token's lifetime on a manual clock,
// failures and their messages, disconnecting, the move of an old stored token, and Liked Songs.
#include "SpotifyAccountFixture.h"

using namespace velmora;
using namespace velmora::test;

// A link takes both a client id and a refresh token; here the token stays and only the id is taken
// away.
TEST_F(SpotifyAccountTest, ClientIdIsTrimmedAndConnectedNeedsBoth)
{
    make();
    EXPECT_EQ(account->clientID(), QStringLiteral("client-7"));
    EXPECT_TRUE(account->isConnected());
    EXPECT_EQ(changes, 1); // the stored link found at start
    // A blank id is trimmed to nothing, which ends the connection although R0 is still stored.
    account->setClientID(QStringLiteral(" "));
    EXPECT_FALSE(account->isConnected());
    EXPECT_EQ(scratch.settings.value(Settings::spotifyClientID), QString());
}

// Without a client id a token would be of no use, so the account does not touch the keyring at
// start.
TEST_F(SpotifyAccountTest, WithoutAClientIdTheKeyringIsNotAsked)
{
    scratch.settings.remove(Settings::spotifyClientID);
    // Built directly because make() waits for a keyring read, and here none may happen.
    account = std::make_unique<SpotifyAccount>(scratch.settings, store, clock);
    test::spinFor(20);
    EXPECT_EQ(store->reads, 0);
    EXPECT_FALSE(account->isConnected());
}

// Follows one access token through its life: fetched at the first need, reused until its expiry,
// then replaced. The manual clock makes the boundary exact to the second.
TEST_F(SpotifyAccountTest, TheFirstRequestRefreshesAndTheTokenLastsItsLifetimeLessAMinute)
{
    make();
    web.tokenAnswer = FakeSpotifyWeb::token(QStringLiteral("A1"), 3600, std::nullopt);
    EXPECT_EQ(lookup(), false);
    ASSERT_EQ(web.tokenForms().size(), 1);
    const QUrlQuery form = web.tokenForms().first();
    EXPECT_EQ(form.queryItemValue("grant_type"), QStringLiteral("refresh_token"));
    EXPECT_EQ(form.queryItemValue("refresh_token"), QStringLiteral("R0"));
    EXPECT_EQ(form.queryItemValue("client_id"), QStringLiteral("client-7"));
    EXPECT_EQ(web.lastAuthorization(), QByteArray("Bearer A1"));
    // 3600 s less the 60 s margin gives 3540 s.
    EXPECT_EQ(account->accessTokenExpiry(), clock.now() + 3540);
    // An answer without a refresh token keeps the stored one.
    EXPECT_EQ(store->secrets.value(refreshKey), QStringLiteral("R0"));

    // At 3539 s the token is still used; the one further second below reaches 3540 s, and from
    // that moment on it counts as expired.
    clock.advance(3539);
    lookup();
    EXPECT_EQ(web.tokenForms().size(), 1); // still valid
    clock.advance(1);
    // This answer leaves out the lifetime and brings a new refresh token, the reverse of the first
    // one.
    web.tokenAnswer = FakeSpotifyWeb::token(QStringLiteral("A2"), std::nullopt, QStringLiteral("R1"));
    lookup();
    EXPECT_EQ(web.tokenForms().size(), 2);
    EXPECT_EQ(web.lastAuthorization(), QByteArray("Bearer A2"));
    // A missing lifetime is treated like 3600 s, so the same margin leads to 3540 s again.
    EXPECT_EQ(account->accessTokenExpiry(), clock.now() + 3540); // no lifetime: 3540 s
    EXPECT_EQ(store->secrets.value(refreshKey), QStringLiteral("R1")); // a new one replaces it
}

// Separates refusals that mean the refresh token is dead, which remove the link, from those that
// say nothing about the token, which keep it. Status 400 alone does not decide: the invalid_client
// case has it too and stays connected.
TEST_F(SpotifyAccountTest, RefusedRefreshes)
{
    struct Case {
        const char *name;
        FakeSpotifyWeb::Response answer;
        QString message;
        bool disconnects;
    };
    const QString expired = QStringLiteral("The Spotify link expired. Connect Spotify again in Settings.");
    // The "revoked" case carries the code invalid_request, so it is recognised without
    // invalid_grant. The last case has no JSON to quote, so its message falls back to the HTTP
    // status.
    const QList<Case> cases = {
        {"invalid_grant", FakeSpotifyWeb::json(400, R"({"error":"invalid_grant","error_description":"Invalid refresh token"})"),
         expired, true},
        {"revoked", FakeSpotifyWeb::json(400, R"({"error":"invalid_request","error_description":"Refresh token revoked"})"),
         expired, true},
        {"other refusal", FakeSpotifyWeb::json(400, R"({"error":"invalid_client","error_description":"Invalid client"})"),
         QStringLiteral("Spotify refused the sign-in: Invalid client"), false},
        {"server error without JSON", FakeSpotifyWeb::json(500, "<html>down</html>"),
         QStringLiteral("Spotify refused the sign-in: HTTP 500"), false},
    };
    for (const Case &c : cases) {
        // A disconnecting case removes the token and the user name; both are set up afresh so that
        // no case depends on the one before.
        store->secrets.clear();
        scratch.settings.set(Settings::spotifyUser, QStringLiteral("Someone"));
        changes = 0;
        make();
        web.tokenAnswer = c.answer;
        EXPECT_EQ(like(true), c.message) << c.name;
        EXPECT_EQ(account->isConnected(), !c.disconnects) << c.name;
        EXPECT_EQ(store->secrets.contains(refreshKey), !c.disconnects) << c.name;
        EXPECT_EQ(scratch.settings.isPresent(Settings::spotifyUser), !c.disconnects) << c.name;
        // One change for the link found at start, and a second only where the refusal removes it.
        EXPECT_EQ(changes, c.disconnects ? 2 : 1) << c.name;
        // A failed refresh ends the like before anything is sent to the Web API.
        EXPECT_TRUE(web.apiCalls().isEmpty()) << c.name;
    }
}

// The token request succeeds here and the library request fails, so the messages come from the Web
// API's answers or from the lost connection.
TEST_F(SpotifyAccountTest, WebApiFailuresBecomeMessages)
{
    make();
    struct Case {
        const char *name;
        FakeSpotifyWeb::Response answer;
        QString message;
    };
    // The page is 12 + 150 + 14 = 176 characters, longer than the 120 a message quotes, so the
    // expected text stops after 108 of the z's.
    const QByteArray page = "<html><body>" + QByteArray(150, 'z') + "</body></html>";
    FakeSpotifyWeb::Response dropped;
    dropped.drop = true;
    const QList<Case> cases = {
        {"scope", FakeSpotifyWeb::json(403, R"({"error":{"status":403,"message":"Insufficient client scope"}})"),
         QStringLiteral("Spotify said: Insufficient client scope (403). Click Disconnect, then Connect Spotify again and accept.")},
        {"server error", FakeSpotifyWeb::json(500, page),
         QStringLiteral("Spotify said: ") + QString::fromLatin1(page.left(120)) + QStringLiteral(" (500)")},
        {"dropped connection", dropped, QStringLiteral("No internet connection (")},
    };
    for (const Case &c : cases) {
        web.libraryAnswer = c.answer;
        test::LogCapture log;
        const std::optional<QString> m = like(true);
        ASSERT_TRUE(m) << c.name;
        // Only the start is compared, because the text in brackets after "No internet connection"
        // is not fixed by this test.
        EXPECT_TRUE(m->startsWith(c.message)) << c.name << " " << m->toStdString();
        // A dropped connection has no status or body to log. For the others the log must hold the
        // whole body, including the 56 characters the message cuts off.
        if (c.answer.status >= 400 && !c.answer.drop) {
            EXPECT_TRUE(log.lines().contains(QStringLiteral("Spotify PUT /v1/me/library?uris=spotify:track:T1 -> %1 %2")
                                                 .arg(c.answer.status)
                                                 .arg(QString::fromUtf8(c.answer.body))))
                << c.name;
        }
    }
    // A lookup that fails is silent: no answer.
    web.server.route("/v1/me/library/contains", FakeSpotifyWeb::json(503, "busy"));
    // lookup() itself fails if the callback does not run, so nullopt here means the account did
    // answer, with nothing known.
    EXPECT_EQ(lookup(), std::nullopt);
}

// The answer must be awaited through the event loop; a blocking wait would stop the ticker for as
// long as the service is slow.
TEST_F(SpotifyAccountTest, ASlowAnswerLeavesTheEventLoopRunning)
{
    make();
    web.tokenAnswer.delayMs = 1200;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(50);
    EXPECT_EQ(like(true), std::nullopt);
    // A 50 ms ticker can fire about 24 times in the 1200 ms delay; asking for 10 leaves room for a
    // slow machine.
    EXPECT_GE(ticks, 10);
    EXPECT_TRUE(web.liked.contains(QStringLiteral("spotify:track:T1")));
}

// Runs a like, a check, an unlike and a check, and compares the exact requests. The track goes
// into the query of each one, and the like repeats it in a JSON body.
TEST_F(SpotifyAccountTest, LikingSendsTheUriInTheQueryAndTheBody)
{
    make();
    EXPECT_EQ(like(true), std::nullopt);
    EXPECT_EQ(lookup(), true);
    EXPECT_EQ(like(false), std::nullopt);
    EXPECT_EQ(lookup(), false);
    EXPECT_EQ(web.apiCalls(), (QStringList{"PUT /v1/me/library?uris=spotify:track:T1",
                                           "GET /v1/me/library/contains?uris=spotify:track:T1",
                                           "DELETE /v1/me/library?uris=spotify:track:T1",
                                           "GET /v1/me/library/contains?uris=spotify:track:T1"}));
    // The first like needs an access token, so request 0 is the refresh and request 1 the PUT.
    const auto &put = web.server.requests()[1]; // after the token request
    ASSERT_EQ(put.method, QByteArray("PUT"));
    EXPECT_EQ(put.headers.value("content-type"), QByteArray("application/json"));
    // Parsing and writing it out again makes the comparison independent of the spacing in the body
    // that was sent.
    EXPECT_EQ(QJsonDocument::fromJson(put.body).toJson(QJsonDocument::Compact), QByteArray(R"({"uris":["spotify:track:T1"]})"));

    // An id from another program cannot add query items.
    like(true, QStringLiteral("x&uris=spotify:track:other"));
    // Within the id, "&", "=" and ":" become %26, %3D and %3A, so the whole text stays one uris
    // value; the colons of the "spotify:track:" prefix stay as they are.
    EXPECT_EQ(web.apiCalls().last(), QStringLiteral("PUT /v1/me/library?uris=spotify:track:x%26uris%3Dspotify%3Atrack%3Aother"));
}

// Without a refresh token, a like is answered with a message and a lookup with nothing, and not
// even a token request goes out.
TEST_F(SpotifyAccountTest, WithoutALinkNothingIsSent)
{
    make(std::nullopt);
    EXPECT_FALSE(account->isConnected());
    EXPECT_EQ(like(true), QStringLiteral("Spotify is not connected."));
    EXPECT_EQ(lookup(), std::nullopt);
    EXPECT_TRUE(web.server.requests().isEmpty());

    // A keyring that does not answer reads as not connected, too.
    store->unavailable = true;
    // Inserted by hand: a token is there, but the refused read keeps the account from seeing it.
    store->secrets.insert(refreshKey, QStringLiteral("R0"));
    make(std::nullopt);
    EXPECT_FALSE(account->isConnected());
}

// Disconnecting has to clear what is held in memory, in the keyring and in the settings.
TEST_F(SpotifyAccountTest, DisconnectForgetsEverything)
{
    make();
    scratch.settings.set(Settings::spotifyUser, QStringLiteral("Someone"));
    lookup();
    // Makes sure there is an access token to forget, or the later check would prove nothing.
    ASSERT_TRUE(account->hasAccessToken());
    account->disconnect();
    test::spinFor(10);
    EXPECT_FALSE(account->isConnected());
    EXPECT_FALSE(account->hasAccessToken());
    EXPECT_FALSE(store->secrets.contains(refreshKey));
    EXPECT_FALSE(scratch.settings.isPresent(Settings::spotifyUser));
    // The link found at start and its removal.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(like(true), QStringLiteral("Spotify is not connected."));
}

// A refresh token left in the settings counts as a link. It is deleted there only once the keyring
// holds it, so at each moment at least one copy exists.
TEST_F(SpotifyAccountTest, AnOldStoredTokenMovesIntoTheKeyring)
{
    scratch.settings.set(Settings::legacyRefreshToken, QStringLiteral("OLD"));
    // The keyring starts empty, so the connection can only come from the old setting.
    make(std::nullopt);
    EXPECT_TRUE(account->isConnected());
    EXPECT_EQ(store->secrets.value(refreshKey), QStringLiteral("OLD"));
    EXPECT_FALSE(scratch.settings.isPresent(Settings::legacyRefreshToken));

    // With no keyring the old value stays where it was, so the link is not lost.
    store->secrets.clear();
    store->unavailable = true;
    scratch.settings.set(Settings::legacyRefreshToken, QStringLiteral("OLD"));
    make(std::nullopt);
    // The account works from the old value even though the keyring could not take it.
    EXPECT_TRUE(account->isConnected());
    EXPECT_EQ(scratch.settings.value(Settings::legacyRefreshToken), QStringLiteral("OLD"));
}

// A song id is given only when both the source is the Spotify app and the id is a track URI; the
// chrome and system cases carry a valid track URI and still give none.
TEST(SpotifyTrackID, OnlySpotifyAppSongs)
{
    struct Case {
        MediaSource source;
        const char *id;
        std::optional<QString> expected;
    };
    const QList<Case> cases = {
        {MediaSource::spotify, "spotify:track:4uLU6hMCjMI75M1A2tKUQC", QStringLiteral("4uLU6hMCjMI75M1A2tKUQC")},
        {MediaSource::spotify, "spotify:episode:512ojhOuo1ktJprKbVcKyQ", std::nullopt},
        {MediaSource::spotify, "spotify:ad:000", std::nullopt},
        {MediaSource::chrome, "spotify:track:4uLU6hMCjMI75M1A2tKUQC", std::nullopt},
        {MediaSource::system, "spotify:track:4uLU6hMCjMI75M1A2tKUQC", std::nullopt},
    };
    for (const Case &c : cases) {
        Track t;
        t.source = c.source;
        t.id = QString::fromLatin1(c.id);
        EXPECT_EQ(spotifySongID(t), c.expected) << c.id;
    }
}
