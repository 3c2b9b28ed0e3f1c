// The sign-in's pure rules: PKCE texts, the authorize address, the form body, the callback
// request parser and its answers, and how Spotify's token and Web API answers are read.
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "core/CallbackRequest.h"
#include "core/Pkce.h"
#include "core/SpotifyAnswers.h"

using namespace velmora;

namespace {
const QString alphabet = QString::fromLatin1(Pkce::alphabet);
}

// The length counts characters and is met exactly. Two texts of 64 characters out of 66 possible
// ones agree by chance so rarely that the last check can be treated as certain.
TEST(Pkce, RandomTextsUseOnlyTheAlphabetAndHaveTheirLength)
{
    for (int length : {16, 64}) {
        const QString s = Pkce::randomString(length);
        EXPECT_EQ(s.size(), length);
        for (QChar c : s)
            EXPECT_TRUE(alphabet.contains(c)) << c.toLatin1();
    }
    EXPECT_NE(Pkce::randomString(64), Pkce::randomString(64));
}

TEST(Pkce, RandomTextRejectsTheBiasedTopRange)
{
    // The top values of 32 bits would favour the first characters: they are drawn again.
    QList<quint32> values{0xFFFFFFFFu, 0xFFFFFFFCu, 65u, 0u, 67u}; // 0xFFFFFFFC = 66 * 65075262
    // 2^32 is 66 * 65075262 + 4, so the four values from 0xFFFFFFFC up are left over and drawn
    // again. The first two values fall there. The rest are taken modulo 66: 65 gives the last
    // character "~", 0 gives "A", and 67 gives 1, "B".
    const QString s = Pkce::randomString(3, [&values] { return values.takeFirst(); });
    EXPECT_EQ(s, QStringLiteral("~AB"));
    // An empty list shows that five values were drawn for three characters, so both rejected ones
    // were really used up.
    EXPECT_TRUE(values.isEmpty());
}

TEST(Pkce, ChallengeIsTheBase64urlSha256WithoutPadding)
{
    // RFC 7636, appendix B.
    EXPECT_EQ(Pkce::codeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    const QString c = Pkce::codeChallenge(Pkce::randomString(64));
    // SHA-256 gives 32 bytes, which base64 writes as 43 characters and one "=" of padding; without
    // the padding 43 remain, whatever the input.
    EXPECT_EQ(c.size(), 43);
    EXPECT_FALSE(c.contains(QLatin1Char('=')) || c.contains(QLatin1Char('+')) || c.contains(QLatin1Char('/')));
}

TEST(Pkce, AuthorizeAddressHasItsItemsInOrder)
{
    // The client id holds "+" and "&" on purpose: an unencoded "&" would end the item early and
    // add another one to the list below. The base address ends in a slash, and the result must not
    // have two.
    const QUrl url = Pkce::authorizeURL(QUrl(QStringLiteral("https://accounts.example/")), QStringLiteral("id+&1"),
                                        QStringLiteral("chal"), QStringLiteral("st~"));
    EXPECT_EQ(url.toString(QUrl::RemoveQuery), QStringLiteral("https://accounts.example/authorize"));
    // Read back fully decoded, so the test checks the values a server would see and not one
    // particular way of escaping them. The comparison covers order, missing items and extra ones.
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    const QList<QPair<QString, QString>> expected = {
        {"client_id", "id+&1"},
        {"response_type", "code"},
        {"redirect_uri", "http://127.0.0.1:8972/callback"},
        {"scope", "user-library-read user-library-modify"},
        {"code_challenge_method", "S256"},
        {"code_challenge", "chal"},
        {"state", "st~"},
    };
    EXPECT_EQ(items, expected);
}

TEST(Pkce, FormBodyKeepsOnlyUnreservedCharacters)
{
    // A space becomes %20 and not "+", while a real "+" becomes %2B, so the two cannot be
    // confused. "é" is escaped byte by byte from its UTF-8 form, giving %C3%A9. Pairs keep the
    // order they are given in.
    EXPECT_EQ(Pkce::formBody({{"grant_type", "authorization_code"},
                              {"redirect_uri", "http://127.0.0.1:8972/callback"},
                              {"x", "a b+c&d=é-._~"}}),
              QByteArray("grant_type=authorization_code&redirect_uri=http%3A%2F%2F127.0.0.1%3A8972%2Fcallback"
                         "&x=a%20b%2Bc%26d%3D%C3%A9-._~"));
}

struct ParseCase {
    const char *name;
    QByteArray bytes;
    CallbackRequest expected;
};

// The text up to the first CRLF is split at spaces, and the second piece is the target. Its path
// must be exactly /callback before code, error and state are read from its query.
TEST(CallbackRequestParser, ReadsTheRequestLineOnly)
{
    // An item that is absent is nullopt, which differs from one that is present but empty;
    // answerCallback depends on the difference when it looks for a code.
    const auto callback = [](std::optional<QString> code, std::optional<QString> error, std::optional<QString> state) {
        return CallbackRequest{true, code, error, state};
    };
    const CallbackRequest other{};
    // Splitting at spaces explains several rows: "GET /call back HTTP/1.1" has the target "/call",
    // and "GET" alone has none. Invalid UTF-8 voids the whole line, so even a matching path no
    // longer counts as the callback.
    const QList<ParseCase> cases = {
        {"code and state", "GET /callback?code=abc&state=s1 HTTP/1.1\r\nHost: x\r\n\r\n", callback("abc", {}, "s1")},
        {"the last value of each item wins", "GET /callback?code=a&code=b&state=1&state=2&error=e HTTP/1.1\r\n",
         callback("b", "e", "2")},
        {"percent-encoded values are decoded", "GET /callback?error=a%20b%3Cc&state=x HTTP/1.1\r\n",
         callback({}, "a b<c", "x")},
        {"a bare callback", "GET /callback HTTP/1.1\r\n", callback({}, {}, {})},
        {"empty pieces between spaces are dropped", "GET    /callback?code=1   HTTP/1.1\r\n", callback("1", {}, {})},
        {"the method is not examined", "POST /callback?code=z HTTP/1.1\r\n", callback("z", {}, {})},
        {"no CRLF: the whole text is the line", "GET /callback?code=q", callback("q", {}, {})},
        {"another path", "GET /favicon.ico HTTP/1.1\r\n\r\n", other},
        {"a longer path", "GET /callback/x?code=1 HTTP/1.1\r\n", other},
        {"no target reads as /", "GET\r\n\r\n", other},
        {"empty bytes", "", other},
        {"only the header lines hold the path", "GET / HTTP/1.1\r\nX: /callback?code=1\r\n", other},
        {"invalid UTF-8 reads as empty", "GET /callback?code=\xff\xfe HTTP/1.1\r\n", other},
        {"garbage", QByteArray("\x00\x01\x02 \x03\x04", 6), other},
        {"a target that is not a path", "GET http://evil/callback?code=1 HTTP/1.1\r\n", other},
        {"a space in the target splits it", "GET /call back HTTP/1.1\r\n", other},
    };
    for (const ParseCase &c : cases)
        EXPECT_EQ(parseCallbackRequest(c.bytes), c.expected) << c.name;
}

// True means that reading can stop, not that the request is valid. A control byte which HTTP text
// cannot hold ends the wait at once, so a client speaking TLS is not waited on for an empty line
// that will not come.
TEST(CallbackRequestParser, AHeadIsWholeAtItsEmptyLineAtTheCapOrWhenItIsNotHttp)
{
    const qsizetype cap = 64;
    // The first row is 42 bytes long, below the cap of 64, so it is complete because of its empty
    // line and not its size. Rows with a NUL give their length, as a plain literal would stop at
    // it.
    const QList<QPair<const char *, QPair<QByteArray, bool>>> cases = {
        {"a full head", {"GET /callback?code=1 HTTP/1.1\r\nHost: x\r\n\r\n", true}},
        {"a request line alone", {"GET /callback?code=1 HTTP/1.1\r\n", false}},
        {"half a request line", {"GET /callback?co", false}},
        {"headers without their empty line", {"GET / HTTP/1.1\r\nHost: x\r\n", false}},
        {"a head with a body after it", {"POST / HTTP/1.1\r\n\r\nbody", true}},
        {"bare line feeds", {"GET / HTTP/1.1\nHost: x\n\n", true}},
        {"nothing yet", {"", false}},
        {"the cap reached", {QByteArray(cap, 'a'), true}},
        {"one byte short of the cap", {QByteArray(cap - 1, 'a'), false}},
        {"a TLS greeting", {QByteArray("\x16\x03\x01\x02\x00", 5), true}},
        {"a NUL", {QByteArray("GET /\0", 6), true}},
        {"DEL", {"GET /\x7f", true}},
        {"tabs and bytes above ASCII are HTTP", {"GET /\t\xc3\xa9 HTTP/1.1\r\n", false}},
    };
    for (const auto &[name, c] : cases)
        EXPECT_EQ(isRequestHeadComplete(c.first, cap), c.second) << name;
}

TEST(CallbackAnswer, SuccessNeedsACodeAndTheExpectedState)
{
    const CallbackAnswer ok = answerCallback(CallbackRequest{true, "c0de", {}, "S"}, QStringLiteral("S"));
    EXPECT_EQ(ok.kind, CallbackAnswer::Kind::success);
    EXPECT_EQ(ok.code, QStringLiteral("c0de"));
    EXPECT_TRUE(ok.reply.startsWith("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "));
    EXPECT_TRUE(ok.reply.contains("<h2>Thanks! Go back to Velmora.</h2>"));

    // Each request carries the right state, so the outcome rests on code and error alone. The
    // message keeps the error text raw, while the page must show the same text with its markup
    // escaped.
    struct Case {
        const char *name;
        CallbackRequest request;
        QString message;
        QByteArray pageText;
    };
    const QList<Case> failures = {
        {"no code and no error", {true, {}, {}, "S"}, "Spotify said: sign-in cancelled.", "<p>no code came back</p>"},
        {"access denied", {true, {}, "access_denied", "S"}, "Spotify said: access_denied.", "<p>access_denied</p>"},
        {"markup in the error is shown literally", {true, {}, "<b>&\"'x", "S"}, "Spotify said: <b>&\"'x.",
         "<p>&lt;b&gt;&amp;&quot;&#39;x</p>"},
    };
    for (const Case &c : failures) {
        const CallbackAnswer a = answerCallback(c.request, QStringLiteral("S"));
        EXPECT_EQ(a.kind, CallbackAnswer::Kind::failed) << c.name;
        EXPECT_EQ(a.message, c.message) << c.name;
        EXPECT_TRUE(a.reply.contains("<h2>Spotify sign-in did not finish.</h2>")) << c.name;
        EXPECT_TRUE(a.reply.contains(c.pageText)) << c.name << " " << a.reply.constData();
    }
}

// The state is compared before code or error is looked at. A missing state and an empty one are
// refused like a wrong one.
TEST(CallbackAnswer, ACallbackWithoutTheStateIsRefusedAndEndsNothing)
{
    // Any web page can send the browser to the callback: nothing of it reaches the page or a message.
    const QList<QPair<const char *, CallbackRequest>> strays = {
        {"a different state with a code", {true, "c", {}, "old"}},
        {"no state with a code", {true, "c", {}, {}}},
        {"an error without a state", {true, {}, "<img src=x>", {}}},
        {"an error with another state", {true, {}, "access_denied", "S2"}},
        {"an empty state", {true, "c", {}, ""}},
    };
    for (const auto &[name, request] : strays) {
        // A code already taken must not loosen the check: without the right state the answer is
        // refused and not repeated.
        for (bool codeTaken : {false, true}) {
            const CallbackAnswer a = answerCallback(request, QStringLiteral("S"), codeTaken);
            EXPECT_EQ(a.kind, CallbackAnswer::Kind::refused) << name;
            EXPECT_TRUE(a.reply.startsWith("HTTP/1.1 400 Bad Request\r\n")) << name;
            // Both stay empty so the caller has nothing to exchange and nothing to show, and the
            // sign-in under way can go on waiting for its own callback.
            EXPECT_TRUE(a.message.isEmpty() && a.code.isEmpty()) << name;
            EXPECT_FALSE(a.reply.contains("img") || a.reply.contains("access_denied")) << name;
        }
    }
}

// Once the code is taken, the right state is enough: neither the code nor the error in the request
// is read, so a late access_denied cannot turn a finished sign-in into a failure.
TEST(CallbackAnswer, TheRightStateAgainAfterItsCodeWasTakenOnlyThanks)
{
    // A reload of the thanks page, or the browser asking twice: no second exchange, no failure.
    for (const CallbackRequest &request : {CallbackRequest{true, "c0de", {}, "S"}, CallbackRequest{true, {}, "access_denied", "S"}}) {
        const CallbackAnswer a = answerCallback(request, QStringLiteral("S"), true);
        EXPECT_EQ(a.kind, CallbackAnswer::Kind::repeated);
        EXPECT_TRUE(a.reply.startsWith("HTTP/1.1 200 OK\r\n"));
        EXPECT_TRUE(a.reply.contains("<h2>Thanks! Go back to Velmora.</h2>"));
        EXPECT_TRUE(a.code.isEmpty() && a.message.isEmpty());
    }
}

TEST(CallbackAnswer, OtherPathsGet404WithNoBody)
{
    // A default request is not for the callback path, so the state plays no part. The reply is
    // compared byte for byte, including the empty line that ends the head.
    const CallbackAnswer a = answerCallback(CallbackRequest{}, QStringLiteral("S"));
    EXPECT_EQ(a.kind, CallbackAnswer::Kind::notFound);
    EXPECT_EQ(a.reply, QByteArray("HTTP/1.1 404 Not Found\r\nContent-Type: text/html; charset=utf-8\r\n"
                                  "Content-Length: 0\r\nConnection: close\r\n\r\n"));
}

TEST(CallbackAnswer, ContentLengthCountsUtf8Bytes)
{
    // "é" is one QChar but two bytes in UTF-8. A length taken from the string would be 1, and the
    // browser would cut the page in the middle of the character.
    const QByteArray reply = httpReply(QStringLiteral("200 OK"), QStringLiteral("é"));
    EXPECT_TRUE(reply.contains("Content-Length: 2\r\n"));
    EXPECT_TRUE(reply.endsWith("\r\n\r\n\xc3\xa9"));
}

TEST(SpotifyAnswers, TokenAnswers)
{
    using SpotifyAnswers::readTokenAnswer;
    // The lifetime is compared only when a token came. A refused answer carries two texts, message
    // and refusal, and they differ when the grant is gone.
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        std::optional<QString> access;
        double lifetime;
        std::optional<QString> refresh;
        std::optional<QString> message;
        bool grantGone;
    };
    const QString expired = QStringLiteral("The Spotify link expired. Connect Spotify again in Settings.");
    // The lifetime is 60 seconds shorter than reported, so a token is renewed before it runs out:
    // 3600 gives 3540 and 120 gives 60. A missing lifetime, or one sent as text, counts as 3600. A
    // gone grant is recognised by its code or by words in the description, where "REVOKED" shows
    // that case does not matter.
    const QList<Case> cases = {
        {"full answer", 200, R"({"access_token":"A","expires_in":3600,"refresh_token":"R"})", "A", 3540, "R", {}, false},
        {"no lifetime", 200, R"({"access_token":"A"})", "A", 3540, {}, {}, false},
        {"lifetime not a whole number", 200, R"({"access_token":"A","expires_in":"3600"})", "A", 3540, {}, {}, false},
        {"short lifetime", 200, R"({"access_token":"A","expires_in":120})", "A", 60, {}, {}, false},
        {"200 without a token", 200, R"({"refresh_token":"R"})", {}, 0, {}, "Spotify refused the sign-in: HTTP 200", false},
        {"description first", 400, R"({"error":"invalid_request","error_description":"bad verifier"})", {}, 0, {},
         "Spotify refused the sign-in: bad verifier", false},
        {"error when no description", 400, R"({"error":"invalid_client"})", {}, 0, {},
         "Spotify refused the sign-in: invalid_client", false},
        {"not JSON", 500, "<html>oops</html>", {}, 0, {}, "Spotify refused the sign-in: HTTP 500", false},
        {"invalid_grant code", 400, R"({"error":"invalid_grant","error_description":"Invalid refresh token"})", {}, 0,
         {}, expired, true},
        {"revoked", 400, R"({"error":"invalid_request","error_description":"Refresh token REVOKED"})", {}, 0, {},
         expired, true},
        {"invalid_grant in the reason", 400, R"({"error_description":"invalid_grant: gone"})", {}, 0, {}, expired, true},
    };
    for (const Case &c : cases) {
        const auto a = readTokenAnswer(c.status, c.body);
        EXPECT_EQ(a.accessToken, c.access) << c.name;
        if (c.access) {
            EXPECT_EQ(a.lifetime, c.lifetime) << c.name;
        }
        EXPECT_EQ(a.refreshToken, c.refresh) << c.name;
        EXPECT_EQ(a.message, c.message) << c.name;
        EXPECT_EQ(a.grantGone, c.grantGone) << c.name;
        // A code exchange refused for any reason is a failed sign-in, never an expired link.
        if (!c.access) {
            EXPECT_TRUE(a.refusal.startsWith(QStringLiteral("Spotify refused the sign-in: "))) << c.name;
        }
    }
}

TEST(SpotifyAnswers, ApiFailureMessages)
{
    using SpotifyAnswers::apiFailure;
    // 213 bytes in all, of which the message keeps the first 120: "<html>" and 114 times "x".
    const QByteArray long500 = "<html>" + QByteArray(200, 'x') + "</html>";
    struct Case {
        int status;
        QByteArray body;
        QString message;
    };
    // The text comes from error.message if there is one, else from the raw body, else it is the
    // word "error". The advice to connect again needs more than a 403: the plain "Forbidden" row
    // does not get it, because a new sign-in helps only when the scope was too small.
    const QList<Case> cases = {
        {403, R"({"error":{"status":403,"message":"Insufficient client scope"}})",
         "Spotify said: Insufficient client scope (403). Click Disconnect, then Connect Spotify again and accept."},
        {403, R"({"error":{"message":"Forbidden"}})", "Spotify said: Forbidden (403)"},
        {401, R"({"error":{"message":"The access token expired"}})", "Spotify said: The access token expired (401)"},
        {404, R"({"error":"plain"})", QStringLiteral("Spotify said: ") + R"({"error":"plain"})" + " (404)"},
        {500, long500, "Spotify said: " + QString::fromLatin1(long500.left(120)) + " (500)"},
        {502, "", "Spotify said: error (502)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(apiFailure(c.status, c.body), c.message) << c.status;
    // No HTTP answer arrived in this case, so there is no status to report and the wording differs
    // from apiFailure.
    EXPECT_EQ(SpotifyAnswers::transportFailure(QStringLiteral("Connection refused")),
              QStringLiteral("No internet connection (Connection refused)."));
}

TEST(SpotifyAnswers, LikedLookup)
{
    using SpotifyAnswers::likedAnswer;
    // Three outcomes: liked, not liked and unknown. Only the first element counts, so
    // "[false,true]" is false. An empty list, a value that is not a boolean or a status of 403
    // gives nullopt, which callers must not read as "not liked".
    EXPECT_EQ(likedAnswer(200, "[true]"), true);
    EXPECT_EQ(likedAnswer(200, "[false,true]"), false);
    EXPECT_EQ(likedAnswer(200, "[]"), std::nullopt);
    EXPECT_EQ(likedAnswer(200, R"(["yes"])"), std::nullopt);
    EXPECT_EQ(likedAnswer(200, "{}"), std::nullopt);
    EXPECT_EQ(likedAnswer(403, "[true]"), std::nullopt);
}
