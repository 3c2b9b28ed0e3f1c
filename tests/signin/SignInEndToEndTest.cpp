// End to end: the built app under Xvfb signs in through its real listener while the test plays
// the browser against the local Spotify fake, keeps the refresh token in a real Secret Service,
// and its like button saves and removes the song a fake Spotify MPRIS player shows, taking the
// look back when Spotify refuses.
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "e2e/VelmoraApp.h"
#include "e2e/XSession.h"
#include "integration/FakeSpotifyService.h"
#include "support/FakeSpotifyWeb.h"
#include "support/FilesContaining.h"
#include "support/PrivateBus.h"
#include "support/SecretServiceDaemon.h"
#include "support/Wait.h"

using namespace velmora::test;

namespace {

// The like button in the open panel of a 1512 x 982 screen: the top band, 88 pt from the right.
const QRect likeButton(908, 1, 22, 22);
const QString trackURI = QStringLiteral("spotify:track:4uLU6hMCjMI75M1A2tKUQC");

// Pixels of the liked look's green in `image`.
int greenPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.green() > 150 && c.red() < 100 && c.blue() < 140;
        }
    return n;
}

} // namespace

TEST(SignInEndToEnd, ConnectThenLikeAndUnlikeTheShownSong)
{
    PrivateBus bus(false);
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    SecretServiceDaemon keyring;
    ASSERT_GT(keyring.pid(), 0) << "gnome-keyring-daemon did not come up";
    FakeSpotifyService spotify(bus.address());
    ASSERT_TRUE(spotify.start());
    spotify.setTrack(trackURI, QStringLiteral("Liked Test Song"), {QStringLiteral("Singer")}, QStringLiteral("Album"),
                     200000000, {});
    spotify.setPlayback(QStringLiteral("Playing"), 10000000);

    FakeSpotifyWeb web;
    web.tokenAnswer = FakeSpotifyWeb::token(QStringLiteral("access-secret-1"), 3600, QStringLiteral("refresh-secret-1"));
    XSession x(1512, 982);
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
    x.movePointer(100, 500);

    VelmoraApp app;
    app.setPreference(QStringLiteral("spotifyAccountsBase"), web.base().toString());
    app.setPreference(QStringLiteral("spotifyApiBase"), web.base().toString());
    ASSERT_TRUE(app.launch(x.display(), {{QStringLiteral("VELMORA_NO_BROWSER"), QStringLiteral("1")},
                                         {QStringLiteral("VELMORA_TEST_OAUTH"), QStringLiteral("1")},
                                         {QStringLiteral("VELMORA_SHOW"), QStringLiteral("1")}}))
        << app.logText().toStdString();

    // The test is the browser: it follows the logged address to the fake's consent step, which
    // sends it on to the app's callback.
    const QString urlLine = app.waitForLine(QStringLiteral("oauth url: "), 10000);
    ASSERT_FALSE(urlLine.isEmpty()) << app.logText().toStdString();
    const QByteArray page = FakeSpotifyWeb::browse(QUrl(urlLine.mid(urlLine.indexOf(QStringLiteral("oauth url: ")) + 11)));
    EXPECT_TRUE(page.contains("Thanks! Go back to Velmora.")) << page.constData();
    const QString result = app.waitForLine(QStringLiteral("oauth result: "), 15000);
    ASSERT_TRUE(result.endsWith(QStringLiteral("oauth result: connected"))) << app.logText().toStdString();
    EXPECT_EQ(keyring.lookup({QStringLiteral("server"), QStringLiteral("Velmora"), QStringLiteral("user"),
                              QStringLiteral("spotifyRefreshToken")}),
              QStringLiteral("refresh-secret-1"));

    // The song is looked up once the panel shows it; it is not liked yet.
    const QString lookup = QStringLiteral("GET /v1/me/library/contains?uris=") + trackURI;
    ASSERT_TRUE(spinUntil([&] { return web.apiCalls().contains(lookup); }, 20000)) << app.logText().toStdString();
    ASSERT_TRUE(spinUntil([&] { return app.field(QStringLiteral("expanded")) == 1; }, 5000));
    spinFor(800); // the open animation settles
    EXPECT_EQ(greenPixels(x.capture(likeButton)), 0);

    // Like: PUT, and the check mark.
    x.click(likeButton.center().x(), likeButton.center().y());
    EXPECT_TRUE(spinUntil([&] { return web.apiCalls().contains(QStringLiteral("PUT /v1/me/library?uris=") + trackURI); }, 5000))
        << app.logText().toStdString();
    EXPECT_TRUE(spinUntil([&] { return greenPixels(x.capture(likeButton)) > 10; }, 3000));
    EXPECT_TRUE(web.liked.contains(trackURI));

    // Unlike: DELETE, and the plus again.
    x.click(likeButton.center().x(), likeButton.center().y());
    EXPECT_TRUE(spinUntil([&] { return web.apiCalls().contains(QStringLiteral("DELETE /v1/me/library?uris=") + trackURI); }, 5000));
    EXPECT_TRUE(spinUntil([&] { return greenPixels(x.capture(likeButton)) == 0; }, 3000));
    EXPECT_FALSE(web.liked.contains(trackURI));

    // Spotify refuses (the link lacks the library scope): the plus comes back.
    web.libraryAnswer = FakeSpotifyWeb::json(403, R"({"error":{"status":403,"message":"Insufficient client scope"}})");
    const int puts = int(web.apiCalls().filter(QStringLiteral("PUT ")).size());
    x.click(likeButton.center().x(), likeButton.center().y());
    EXPECT_FALSE(app.waitForLine(QStringLiteral("Liked Songs failed: Spotify said: Insufficient client scope (403)"), 5000).isEmpty())
        << app.logText().toStdString();
    EXPECT_EQ(web.apiCalls().filter(QStringLiteral("PUT ")).size(), puts + 1);
    spinFor(300);
    EXPECT_EQ(greenPixels(x.capture(likeButton)), 0);

    // Nothing secret in the log or the settings folder.
    for (const QByteArray &secret : {QByteArray("refresh-secret-1"), QByteArray("access-secret-1")}) {
        EXPECT_FALSE(app.logText().contains(QString::fromLatin1(secret))) << secret.constData();
        EXPECT_EQ(filesContaining(app.configDir(), secret), QStringList()) << secret.constData();
    }

    // The next start finds the link in the keyring: the like self-test runs with it.
    app.process().terminate();
    ASSERT_TRUE(app.process().waitForFinished(5000));
    web.libraryAnswer.reset();
    VelmoraApp next;
    next.setPreference(QStringLiteral("spotifyClientID"), QStringLiteral("testclient"));
    next.setPreference(QStringLiteral("spotifyAccountsBase"), web.base().toString());
    next.setPreference(QStringLiteral("spotifyApiBase"), web.base().toString());
    ASSERT_TRUE(next.launch(x.display(), {{QStringLiteral("VELMORA_TEST_LIKE"), QStringLiteral("T9")}}))
        << next.logText().toStdString();
    EXPECT_FALSE(next.waitForLine(QStringLiteral("test setLiked(false, restore) -> ok"), 15000).isEmpty())
        << next.logText().toStdString();
    EXPECT_TRUE(next.log().contains(QStringLiteral("test isLiked(T9) -> false"))) << next.logText().toStdString();
    EXPECT_TRUE(next.log().contains(QStringLiteral("test setLiked(true) -> ok")));
    EXPECT_EQ(web.apiCalls().mid(web.apiCalls().size() - 3),
              (QStringList{"GET /v1/me/library/contains?uris=spotify:track:T9", "PUT /v1/me/library?uris=spotify:track:T9",
                           "DELETE /v1/me/library?uris=spotify:track:T9"}));
}

TEST(SignInEndToEnd, AStrayRequestAndAReloadDuringASlowExchangeStillLink)
{
    PrivateBus bus(false);
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    SecretServiceDaemon keyring;
    ASSERT_GT(keyring.pid(), 0) << "gnome-keyring-daemon did not come up";
    FakeSpotifyWeb web;
    // The accounts service is slow, and refuses a code it has seen before.
    int exchanges = 0;
    web.server.route("/api/token", [&](const LocalHttpServer::Request &r) {
        const bool code = QUrlQuery(QString::fromUtf8(r.body)).queryItemValue(QStringLiteral("grant_type")) == QLatin1String("authorization_code");
        auto answer = code && ++exchanges > 1
            ? FakeSpotifyWeb::json(400, R"({"error":"invalid_grant","error_description":"Invalid authorization code"})")
            : FakeSpotifyWeb::token(QStringLiteral("access-secret-1"), 3600, QStringLiteral("refresh-secret-1"));
        answer.delayMs = 2000;
        return answer;
    });
    XSession x(1512, 982);
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";

    VelmoraApp app;
    app.setPreference(QStringLiteral("spotifyAccountsBase"), web.base().toString());
    app.setPreference(QStringLiteral("spotifyApiBase"), web.base().toString());
    ASSERT_TRUE(app.launch(x.display(), {{QStringLiteral("VELMORA_NO_BROWSER"), QStringLiteral("1")},
                                         {QStringLiteral("VELMORA_TEST_OAUTH"), QStringLiteral("1")}}))
        << app.logText().toStdString();
    const QString urlLine = app.waitForLine(QStringLiteral("oauth url: "), 10000);
    ASSERT_FALSE(urlLine.isEmpty()) << app.logText().toStdString();
    const QUrl authorize(urlLine.mid(urlLine.indexOf(QStringLiteral("oauth url: ")) + 11));
    const QString state = QUrlQuery(authorize).queryItemValue(QStringLiteral("state"));

    // A web page sends the browser to the callback first: refused, the sign-in goes on.
    const QByteArray stray = FakeSpotifyWeb::browse(QUrl(QStringLiteral("http://127.0.0.1:8972/callback?error=access_denied&state=x")));
    EXPECT_TRUE(stray.contains("This is not the sign-in Velmora started.")) << stray.constData();
    spinFor(200);
    EXPECT_FALSE(app.logText().contains(QStringLiteral("oauth result: "))) << app.logText().toStdString();

    // The real answer, then the user reloads the thanks page while the code is exchanged.
    EXPECT_TRUE(FakeSpotifyWeb::browse(authorize).contains("Thanks! Go back to Velmora."));
    const QByteArray reload = FakeSpotifyWeb::browse(
        QUrl(QStringLiteral("http://127.0.0.1:8972/callback?code=%1&state=%2").arg(web.code, state)));
    EXPECT_TRUE(reload.contains("Thanks! Go back to Velmora.")) << reload.constData();

    const QString result = app.waitForLine(QStringLiteral("oauth result: "), 20000);
    EXPECT_TRUE(result.endsWith(QStringLiteral("oauth result: connected"))) << app.logText().toStdString();
    EXPECT_EQ(exchanges, 1) << "the code went to the accounts service once";
    EXPECT_EQ(keyring.lookup({QStringLiteral("server"), QStringLiteral("Velmora"), QStringLiteral("user"),
                              QStringLiteral("spotifyRefreshToken")}),
              QStringLiteral("refresh-secret-1"));
    EXPECT_FALSE(app.logText().contains(QStringLiteral("secret-1")));
}
