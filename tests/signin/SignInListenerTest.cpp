// The sign-in through its real listener on 127.0.0.1:8972 against the local fake of Spotify's
// accounts service and Web API: the full flow as a browser drives it, what the listener answers
// to wrong states, denials, other paths and garbage, and when the sign-in goes on or ends. The keyring here is in memory; the real one has its own test.
#include <QCryptographicHash>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "account/LoopbackListener.h"
#include "account/SpotifyAccount.h"
#include "core/Pkce.h"
#include "core/Settings.h"
#include "support/FakeSpotifyWeb.h"
#include "support/LogCapture.h"
#include "support/MemorySecretStore.h"
#include "support/ScratchSettings.h"
#include "support/Wait.h"

using namespace velmora;
using test::FakeSpotifyWeb;

namespace {

// Sends `bytes` to the listener as one write and returns everything it answers.
QByteArray exchangeRaw(const QByteArray &bytes, const QHostAddress &host = QHostAddress::LocalHost)
{
    // The answer is complete only once the server closes the connection, so the loop reads until
    // the socket is unconnected. After 5 s without a close, whatever has arrived is returned.
    QTcpSocket socket;
    socket.connectToHost(host, SpotifyAccount::port);
    // A refused connection gives the empty array, and several tests use exactly that as proof that
    // the listener is closed.
    if (!socket.waitForConnected(2000))
        return {};
    socket.write(bytes);
    socket.flush();
    QByteArray answer;
    test::spinUntil([&] {
        answer += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }, 5000);
    // Bytes can still sit in the socket's buffer after the last pass of the loop, for instance
    // when the close came with them, so they are read once more.
    return answer + socket.readAll();
}

// Each test gets a new fixture: a fake Spotify, an in-memory keyring and one account wired to
// both. A typical test calls start(), plays the browser against `url` or with state(), waits for
// ended(), then checks `result`, the stored secrets and the forms the fake received.
class SignIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake's addresses and the client ID are in the settings before the account is built,
        // so it cannot pick up other values on its way up.
        web.useIn(scratch.settings);
        scratch.settings.set(Settings::spotifyClientID, QStringLiteral("client-7"));
        account = std::make_unique<SpotifyAccount>(scratch.settings, store);
        account->logSignInAddress = true; // the address goes to the log, where the test reads it
        // The connection has no context object and lasts as long as this account object. A test
        // that builds a new account must connect again if it wants `changes` counted.
        QObject::connect(account.get(), &SpotifyAccount::linkChanged, [this] { ++changes; });
    }
    void TearDown() override
    {
        // By member order alone the account would outlive `log`, `url`, `result` and `changes`,
        // which its callbacks write to. Dropping it here means that a late callback cannot reach a
        // destroyed member.
        account.reset();
    }

    // Starts a sign-in and returns the authorize address it logged instead of opening a browser.
    QUrl start()
    {
        // Cleared before connect(), because the completion can run inside that call, as it does
        // with no client ID or with a busy port. Clearing it afterwards would lose that result.
        result.reset();
        account->connect([this](std::optional<QString> m) {
            EXPECT_FALSE(result.has_value()) << "the completion ran twice";
            result = m;
        });
        // There is no break, so the last logged address wins: after a second start() that is the
        // newer sign-in's. If nothing was logged, `url` keeps its former value. The 11 is the
        // length of "oauth url: ".
        for (const QString &line : log.lines())
            if (line.startsWith(QStringLiteral("oauth url: ")))
                url = QUrl(line.mid(11));
        return url;
    }
    // Valid only after start() logged an address. Every sign-in must be answered with its own
    // state, so tests build their requests after start(), not before.
    QString state() const { return QUrlQuery(url).queryItemValue(QStringLiteral("state")); }
    bool ended(int timeoutMs = 5000) { return test::spinUntil([this] { return result.has_value(); }, timeoutMs); }

    test::ScratchSettings scratch;
    FakeSpotifyWeb web;
    // Shared with the account, so a test can look into the keyring, change it, or build a second
    // account that finds the same secrets.
    std::shared_ptr<test::MemorySecretStore> store = std::make_shared<test::MemorySecretStore>();
    std::unique_ptr<SpotifyAccount> account;
    test::LogCapture log;
    QUrl url;
    // The outer optional says whether the completion ran, the inner one how it went: nullopt
    // inside is success, a text is the message of a failure. An EXPECT_EQ(*result, std::nullopt)
    // therefore checks for success, and needs ended() to have been true first.
    std::optional<std::optional<QString>> result;
    // Number of linkChanged signals since the fixture was built or a test last set it to 0.
    int changes = 0;
};

} // namespace

TEST_F(SignIn, TheBrowserRoundTripConnects)
{
    const QUrl authorize = start();
    // A default QUrl is not valid, so this also stops the test when no address was logged at all.
    ASSERT_TRUE(authorize.isValid()) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(authorize.toString().startsWith(web.base().toString() + QStringLiteral("/authorize?client_id=client-7&")));
    EXPECT_TRUE(account->isSigningIn());

    const QByteArray page = FakeSpotifyWeb::browse(authorize);
    EXPECT_TRUE(page.contains("Thanks! Go back to Velmora.")) << page.constData();
    ASSERT_TRUE(ended());
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_TRUE(account->isConnected());
    EXPECT_FALSE(account->isSigningIn());
    EXPECT_EQ(store->secrets.value(QStringLiteral("spotifyRefreshToken")), QStringLiteral("refresh-1"));
    EXPECT_EQ(account->user(), QStringLiteral("Test Listener"));
    EXPECT_EQ(changes, 1);

    // The exchange proves the verifier behind the challenge that went to the browser.
    ASSERT_EQ(web.tokenForms().size(), 1);
    // Taken only after the size check above, since first() must not be called on an empty list.
    const QUrlQuery form = web.tokenForms().first();
    EXPECT_EQ(form.queryItemValue("grant_type"), QStringLiteral("authorization_code"));
    EXPECT_EQ(form.queryItemValue("code"), QStringLiteral("code-1"));
    // FullyDecoded turns every percent escape back into its character, so the comparison does not
    // depend on how the form encoded the colons and slashes.
    EXPECT_EQ(form.queryItemValue("redirect_uri", QUrl::FullyDecoded), QStringLiteral("http://127.0.0.1:8972/callback"));
    EXPECT_EQ(form.queryItemValue("client_id"), QStringLiteral("client-7"));
    const QString verifier = form.queryItemValue("code_verifier");
    EXPECT_EQ(verifier.size(), 64);
    EXPECT_EQ(Pkce::codeChallenge(verifier), QUrlQuery(authorize).queryItemValue(QStringLiteral("code_challenge")));
    // The profile request is the only API call of a sign-in, and it is where the user name checked
    // above comes from.
    EXPECT_EQ(web.apiCalls(), QStringList{QStringLiteral("GET /v1/me")});

    // The listener is gone once the sign-in ended.
    EXPECT_TRUE(exchangeRaw("GET /callback HTTP/1.1\r\n\r\n").isEmpty());
}

TEST_F(SignIn, RequestsThatEndTheSignIn)
{
    // The request is a function of the state because the state is new in each round and known only
    // after start(). `page` is a part of the HTML the browser gets, `message` the whole text given
    // to the completion.
    struct Case {
        const char *name;
        QByteArray (*request)(const QString &state);
        QByteArray page;
        QString message;
    };
    // The error goes two ways: escaped into the page, plain into the message. So %3Cscript%3E is
    // decoded to <script>, appears in the page as &lt;script&gt; and in the message as <script>.
    // In the last case the request line lies within the first 16384 bytes, so the cut in the
    // header behind it does not matter.
    const QList<Case> cases = {
        {"no code came back", [](const QString &s) { return "GET /callback?state=" + s.toUtf8() + " HTTP/1.1\r\n\r\n"; },
         "<p>no code came back</p>", "Spotify said: sign-in cancelled."},
        {"the user denied", [](const QString &s) { return "GET /callback?error=access_denied&state=" + s.toUtf8() + " HTTP/1.1\r\n\r\n"; },
         "<p>access_denied</p>", "Spotify said: access_denied."},
        {"markup in the error", [](const QString &s) { return "GET /callback?error=%3Cscript%3E&state=" + s.toUtf8() + " HTTP/1.1\r\n\r\n"; },
         "<p>&lt;script&gt;</p>", "Spotify said: <script>."},
        {"a 20 kB request is read in its first 16384 bytes",
         [](const QString &s) { return "GET /callback?error=big&state=" + s.toUtf8() + " HTTP/1.1\r\nX: " + QByteArray(20000, 'a') + "\r\n\r\n"; },
         "<p>big</p>", "Spotify said: big."},
    };
    for (const Case &c : cases) {
        start();
        const QByteArray reply = exchangeRaw(c.request(state()));
        // Even a denial is answered with 200: it carries the right state, so it is a real end of
        // this sign-in. A wrong state gets 400 and another path 404.
        EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 OK\r\n")) << c.name << ": " << reply.left(200).constData();
        EXPECT_TRUE(reply.contains("Connection: close\r\n")) << c.name;
        EXPECT_TRUE(reply.contains("<h2>Spotify sign-in did not finish.</h2>") && reply.contains(c.page)) << c.name;
        ASSERT_TRUE(ended()) << c.name;
        EXPECT_EQ(*result, c.message) << c.name;
        EXPECT_FALSE(account->isConnected()) << c.name;
    }
    // None of these cases may reach the accounts service, as none of them brought a code.
    EXPECT_TRUE(web.tokenForms().isEmpty());
}

TEST_F(SignIn, OtherRequestsAreAnsweredAndTheSignInGoesOn)
{
    start();
    const QList<QByteArray> requests = {
        "GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1:8972\r\n\r\n",
        "GET\r\n\r\n",
        QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03 garbage", 24),
        "GET /favicon.ico HTTP/1.1\r\nX: " + QByteArray(20000, 'a') + "\r\n\r\n",
    };
    // A client that connects and never speaks holds up nothing.
    QTcpSocket silent;
    // Connected before the other requests and left open, so every answer below is given while this
    // client still occupies a connection.
    silent.connectToHost(QHostAddress::LocalHost, SpotifyAccount::port);
    ASSERT_TRUE(silent.waitForConnected(2000));

    for (const QByteArray &r : requests) {
        const QByteArray reply = exchangeRaw(r);
        // Compared as a whole, so an added header or any body text also fails the test.
        EXPECT_EQ(reply, QByteArray("HTTP/1.1 404 Not Found\r\nContent-Type: text/html; charset=utf-8\r\n"
                                    "Content-Length: 0\r\nConnection: close\r\n\r\n"))
            << r.left(40).toHex().constData();
    }
    // A wrong end of the sign-in might come a little after the reply, so it gets 100 ms to show
    // before the checks.
    test::spinFor(100);
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(account->isSigningIn());

    const QByteArray page = exchangeRaw("GET /callback?code=c2&state=" + state().toUtf8() + " HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(page.contains("Thanks! Go back to Velmora."));
    ASSERT_TRUE(ended());
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_EQ(web.tokenForms().first().queryItemValue("code"), QStringLiteral("c2"));
    // Ending the sign-in also drops the silent client.
    EXPECT_TRUE(test::spinUntil([&] { return silent.state() == QAbstractSocket::UnconnectedState; }, 3000));
}

TEST_F(SignIn, TheListenerIsOnlyOnLoopback)
{
    start();
    // Without a running listener every probe below would fail to connect and the test would prove
    // nothing.
    ASSERT_TRUE(account->isSigningIn());
    int tried = 0;
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        // Loopback addresses are left out because the listener is meant to answer there;
        // link-local ones are not probed.
        if (address.isLoopback() || address.isLinkLocal())
            continue;
        // Counted so that a machine with no address to probe prints a note instead of passing in
        // silence.
        ++tried;
        QTcpSocket probe;
        probe.connectToHost(address, SpotifyAccount::port);
        EXPECT_FALSE(probe.waitForConnected(1000)) << address.toString().toStdString();
    }
    QTcpSocket v6;
    // The listener is bound to the IPv4 loopback address alone, so even ::1 must not connect.
    v6.connectToHost(QHostAddress::LocalHostIPv6, SpotifyAccount::port);
    EXPECT_FALSE(v6.waitForConnected(1000));
    EXPECT_FALSE(exchangeRaw("GET /favicon.ico HTTP/1.1\r\n\r\n").isEmpty()); // while 127.0.0.1 answers
    if (tried == 0)
        std::cout << "note: this machine has no non-loopback address to probe\n";
}

TEST_F(SignIn, FailuresBeforeAndAfterTheBrowser)
{
    // No client ID.
    scratch.settings.remove(Settings::spotifyClientID);
    start();
    // There is no waiting here: without a client ID the completion has already run when start()
    // returns.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, QStringLiteral("Paste your Spotify Client ID first."));
    scratch.settings.set(Settings::spotifyClientID, QStringLiteral("client-7"));

    // The port is taken.
    {
        // Lives only to the end of this block. Its destructor frees the port, which the sign-ins
        // further down need.
        QTcpServer squatter;
        ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, SpotifyAccount::port));
        start();
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, QStringLiteral("Port 8972 is busy on this computer. Quit the app using it and try again."));
    }

    // No answer in time: the listener closes.
    account->signInTimeoutMs = 300;
    // The time limit is taken when the sign-in starts, so it is set before start() and put back
    // once this one has ended.
    start();
    ASSERT_TRUE(ended());
    EXPECT_EQ(*result, QStringLiteral("Spotify sign-in timed out. Try again."));
    EXPECT_TRUE(exchangeRaw("GET /favicon.ico HTTP/1.1\r\n\r\n").isEmpty());
    account->signInTimeoutMs = 300'000;

    // The token request is refused: the sign-in ends with Spotify's reason, nothing is stored.
    web.tokenAnswer = FakeSpotifyWeb::json(400, R"({"error":"invalid_client","error_description":"Invalid client"})");
    // start() is evaluated first, then its address is opened. The browser's part succeeds here,
    // and the failure comes only from the token request that follows.
    FakeSpotifyWeb::browse(start());
    ASSERT_TRUE(ended());
    EXPECT_EQ(*result, QStringLiteral("Spotify refused the sign-in: Invalid client"));
    EXPECT_TRUE(store->secrets.isEmpty());

    // The accounts service cannot be reached.
    web.tokenAnswer = FakeSpotifyWeb::Response();
    web.tokenAnswer.drop = true;
    FakeSpotifyWeb::browse(start());
    ASSERT_TRUE(ended());
    // Only the beginning is compared, since the text in the brackets depends on the network error.
    // An unexpected success would give the empty string here and fail the check.
    EXPECT_TRUE(result->value_or(QString()).startsWith(QStringLiteral("No internet connection ("))) << result->value_or("").toStdString();
}

TEST_F(SignIn, AFailedProfileRequestStillConnects)
{
    // The user name is an extra: losing it leaves the link in place, only the setting for the name
    // stays absent.
    web.profileAnswer = FakeSpotifyWeb::json(500, "oops");
    FakeSpotifyWeb::browse(start());
    ASSERT_TRUE(ended());
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_TRUE(account->isConnected());
    EXPECT_FALSE(scratch.settings.isPresent(Settings::spotifyUser));
    EXPECT_EQ(changes, 1);

    // A profile without a display name gives the user id.
    web.profileAnswer = FakeSpotifyWeb::json(200, R"({"display_name":null,"id":"listener1"})");
    // A second sign-in on an account that is already connected; it goes the whole way again and
    // asks for the profile anew.
    FakeSpotifyWeb::browse(start());
    ASSERT_TRUE(ended());
    EXPECT_EQ(account->user(), QStringLiteral("listener1"));
}

TEST_F(SignIn, ANewSignInReplacesTheListenerOfTheOldOne)
{
    // The old sign-in reports here and not to `result`, so the two completions can be told apart.
    std::optional<std::optional<QString>> first;
    // Each sign-in keeps the limit that was set when it began: 1500 ms for the first, 300 s for
    // the second. That makes the first run out while the second still waits.
    account->signInTimeoutMs = 1500;
    account->connect([&first](std::optional<QString> m) { first = m; });
    account->signInTimeoutMs = 300'000;
    start();
    // The old sign-in ends at its own time-out and leaves the new listener alone.
    ASSERT_TRUE(test::spinUntil([&] { return first.has_value(); }, 4000));
    EXPECT_EQ(*first, QStringLiteral("Spotify sign-in timed out. Try again."));
    EXPECT_FALSE(result.has_value());
    // Sent after the old time-out has fired. An answer shows that the old sign-in's end did not
    // close the port under the new one; state() is the second's, as its address was logged last.
    const QByteArray page = exchangeRaw("GET /callback?code=c3&state=" + state().toUtf8() + " HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(page.contains("Thanks! Go back to Velmora.")) << page.constData();
    ASSERT_TRUE(ended());
    EXPECT_EQ(*result, std::nullopt);
}

TEST_F(SignIn, CallbacksWithoutThisSignInsStateAreRefusedAndItGoesOn)
{
    // Any web page can point the browser at the callback (an <img src=...>): such a request
    // neither ends the sign-in nor puts its words anywhere.
    start();
    // The rows cover an error and a code, each with no state and with a wrong one, and a callback
    // with no query at all.
    const QList<QByteArray> strays = {
        "GET /callback?error=access_denied HTTP/1.1\r\n\r\n",
        "GET /callback?error=%3Cb%3Eowned%3C%2Fb%3E&state=guess HTTP/1.1\r\n\r\n",
        "GET /callback?code=evil&state=old HTTP/1.1\r\n\r\n",
        "GET /callback?code=evil HTTP/1.1\r\n\r\n",
        "GET /callback HTTP/1.1\r\n\r\n",
    };
    for (const QByteArray &r : strays) {
        const QByteArray reply = exchangeRaw(r);
        EXPECT_TRUE(reply.startsWith("HTTP/1.1 400 Bad Request\r\n")) << r.constData() << reply.left(60).constData();
        // The refusal must not echo words from the request, or any page could put its own text on
        // the one shown to the user.
        EXPECT_FALSE(reply.contains("owned") || reply.contains("access_denied")) << r.constData();
    }
    test::spinFor(100);
    EXPECT_FALSE(result.has_value()) << "still waiting for the real answer";
    EXPECT_TRUE(account->isSigningIn());
    EXPECT_TRUE(web.tokenForms().isEmpty()) << "no stray code is exchanged";

    // The address from before the strays still works: five refusals did not use up or change the
    // state.
    EXPECT_TRUE(FakeSpotifyWeb::browse(url).contains("Thanks! Go back to Velmora."));
    ASSERT_TRUE(ended());
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_TRUE(account->isConnected());
    ASSERT_EQ(web.tokenForms().size(), 1);
    EXPECT_EQ(web.tokenForms().first().queryItemValue("code"), QStringLiteral("code-1"));
}

TEST_F(SignIn, AReloadDuringASlowExchangeExchangesTheCodeOnce)
{
    // The accounts service refuses a code used twice; the fake would answer a second exchange
    // with invalid_grant, which used to remove the link.
    int exchanges = 0;
    web.server.route("/api/token", [&](const test::LocalHttpServer::Request &) {
        // The first request makes `exchanges` 1 and gets the tokens; a second would make it 2 and
        // get the refusal, so a repeated exchange shows in the count and could show in the result.
        auto answer = ++exchanges == 1 ? FakeSpotifyWeb::token(QStringLiteral("access-1"), 3600, QStringLiteral("refresh-1"))
                                       : FakeSpotifyWeb::json(400, R"({"error":"invalid_grant","error_description":"Invalid authorization code"})");
        // Holds the exchange open long enough for the reload to fall inside it.
        answer.delayMs = 1500;
        return answer;
    });
    start();
    const QByteArray callback = "GET /callback?code=code-1&state=" + state().toUtf8() + " HTTP/1.1\r\n\r\n";
    EXPECT_TRUE(exchangeRaw(callback).contains("Thanks! Go back to Velmora."));
    // The reload must come after the exchange has begun and before its answer, so the test waits
    // until the fake has counted the request.
    ASSERT_TRUE(test::spinUntil([&] { return exchanges == 1; }, 3000)) << "the exchange is under way";
    // The user reloads the thanks page while the exchange waits for its answer.
    const QByteArray again = exchangeRaw(callback);
    // The listener stays open during the exchange and gives the same page again, though the code
    // is not sent a second time.
    EXPECT_TRUE(again.startsWith("HTTP/1.1 200 OK\r\n") && again.contains("Thanks! Go back to Velmora.")) << again.constData();
    ASSERT_TRUE(ended(8000));
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_EQ(exchanges, 1);
    EXPECT_TRUE(account->isConnected());
    // A late removal of the stored token would come after the completion, so it gets a moment to
    // show.
    test::spinFor(50);
    EXPECT_EQ(store->secrets.value(QStringLiteral("spotifyRefreshToken")), QStringLiteral("refresh-1"));
}

TEST_F(SignIn, TheTimeOutEndsAnExchangeUnderWayButNotTheKeepingOfItsTokens)
{
    struct Row {
        const char *name;
        int tokenDelayMs;   // Spotify's answer to the exchange
        int keyringDelayMs; // the keyring's answer to the write (its unlock prompt is open)
        std::optional<QString> result;
        bool linked;
    };
    // With a limit of 600 ms, tokens that come at 1500 ms are too late and nothing is kept. In the
    // second row the tokens are there at once and only the keyring takes 1500 ms: the limit no
    // longer counts, and the sign-in succeeds late. The row without a link must come first, since
    // both share one account and one list of API calls.
    const QList<Row> rows = {
        {"the tokens come after the time-out", 1500, 0, QStringLiteral("Spotify sign-in timed out. Try again."), false},
        {"the keyring answers after the time-out", 0, 1500, std::nullopt, true},
    };
    for (const Row &r : rows) {
        // Only the keyring and the counter are reset between rows; the account's own link and the
        // fake's recorded calls carry over.
        store->secrets.clear();
        changes = 0;
        web.tokenAnswer.delayMs = r.tokenDelayMs;
        store->delayMs = r.keyringDelayMs;
        account->signInTimeoutMs = 600;
        start();
        account->signInTimeoutMs = 300'000;
        const QByteArray page = exchangeRaw("GET /callback?code=c7&state=" + state().toUtf8() + " HTTP/1.1\r\n\r\n");
        ASSERT_TRUE(page.contains("Thanks! Go back to Velmora.")) << r.name << ": " << page.constData();
        ASSERT_TRUE(ended(4000)) << r.name;
        EXPECT_EQ(*result, r.result) << r.name;
        // In the first row the result comes at about 600 ms, so waiting 1800 ms more goes well
        // past the tokens' arrival at 1500 ms.
        test::spinFor(r.tokenDelayMs + 300); // a late answer would have arrived by now
        EXPECT_EQ(account->isConnected(), r.linked) << r.name;
        EXPECT_EQ(account->hasAccessToken(), r.linked) << r.name;
        EXPECT_EQ(store->secrets.contains(QStringLiteral("spotifyRefreshToken")), r.linked) << r.name;
        EXPECT_EQ(changes, r.linked ? 1 : 0) << r.name;
        EXPECT_EQ(web.apiCalls().isEmpty(), !r.linked) << r.name << ": the profile is asked only for a link";
        EXPECT_FALSE(account->isSigningIn()) << r.name;
    }
}

TEST_F(SignIn, ARefusedCodeFailsTheSignInAndKeepsAStoredLink)
{
    store->secrets.insert(QStringLiteral("spotifyRefreshToken"), QStringLiteral("stored-R"));
    // The account from SetUp was built on an empty keyring. A new one is needed to find the token
    // just inserted, as after a restart of the app.
    account = std::make_unique<SpotifyAccount>(scratch.settings, store);
    account->logSignInAddress = true; // the address goes to the log, where the test reads it
    QObject::connect(account.get(), &SpotifyAccount::linkChanged, [this] { ++changes; });
    ASSERT_TRUE(test::spinUntil([&] { return account->isConnected(); }, 3000));
    // Loading the stored link may have counted as a change; only those made by the failed sign-in
    // matter below.
    changes = 0;

    web.tokenAnswer = FakeSpotifyWeb::json(400, R"({"error":"invalid_grant","error_description":"Invalid authorization code"})");
    FakeSpotifyWeb::browse(start());
    ASSERT_TRUE(ended());
    EXPECT_EQ(*result, QStringLiteral("Spotify refused the sign-in: Invalid authorization code"));
    // The refusal is about the code just sent and says nothing of the stored token, so the old
    // link must survive it.
    EXPECT_TRUE(account->isConnected());
    test::spinFor(50);
    EXPECT_EQ(store->secrets.value(QStringLiteral("spotifyRefreshToken")), QStringLiteral("stored-R"));
    EXPECT_EQ(changes, 0);
}

TEST_F(SignIn, ALateRefusalOfAnOldTokenLeavesTheNewLink)
{
    // A like sends the stored token; its refusal arrives after a new sign-in stored another one.
    store->secrets.insert(QStringLiteral("spotifyRefreshToken"), QStringLiteral("old-R"));
    account = std::make_unique<SpotifyAccount>(scratch.settings, store);
    account->logSignInAddress = true; // the address goes to the log, where the test reads it
    ASSERT_TRUE(test::spinUntil([&] { return account->isConnected(); }, 3000));
    // Three answers: a code gives access-2 and new-R at once, a refresh with new-R gives access-3,
    // and a refresh with any other token, here old-R, is refused after 2 s. The delay lets the
    // sign-in finish before the refusal arrives.
    web.server.route("/api/token", [](const test::LocalHttpServer::Request &r) {
        if (QUrlQuery(QString::fromUtf8(r.body)).queryItemValue(QStringLiteral("grant_type")) == QLatin1String("refresh_token")) {
            if (QUrlQuery(QString::fromUtf8(r.body)).queryItemValue(QStringLiteral("refresh_token")) == QLatin1String("new-R"))
                return FakeSpotifyWeb::token(QStringLiteral("access-3"), 3600, std::nullopt);
            auto refused = FakeSpotifyWeb::json(400, R"({"error":"invalid_grant","error_description":"Refresh token revoked"})");
            refused.delayMs = 2000;
            return refused;
        }
        return FakeSpotifyWeb::token(QStringLiteral("access-2"), 3600, QStringLiteral("new-R"));
    });
    std::optional<std::optional<QString>> liked;
    // The new account holds only a refresh token, so the like first has to ask for an access token
    // with old-R.
    account->setLiked(QStringLiteral("T1"), true, [&](std::optional<QString> m) { liked = m; });
    // The request with old-R must be on its way before the sign-in starts; otherwise the like
    // could use the new token and the late refusal would never happen.
    ASSERT_TRUE(test::spinUntil([&] { return web.tokenForms().size() == 1; }, 3000));

    FakeSpotifyWeb::browse(start());
    ASSERT_TRUE(ended());
    ASSERT_EQ(*result, std::nullopt);
    // Waits beyond the 2 s of the refusal, so the checks below see the account after it has been
    // handled.
    ASSERT_TRUE(test::spinUntil([&] { return liked.has_value(); }, 6000));
    EXPECT_TRUE(account->isConnected()) << "the refusal spoke for a token no longer stored";
    EXPECT_EQ(store->secrets.value(QStringLiteral("spotifyRefreshToken")), QStringLiteral("new-R"));
    EXPECT_EQ(*liked, std::nullopt) << "the like went through with the new link";
}
