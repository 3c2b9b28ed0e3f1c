// The like button through the controller, offscreen, against the local Web API fake: one lookup
// per song, the instant toggle and its undo when Spotify refuses, the cache emptied when the
// account changes, and no button or request for anything but a Spotify song.
#include <gtest/gtest.h>

#include "support/FakeServices.h"
#include "account/SpotifyAccount.h"
#include "controller/Owners.h"
#include "controller/LikedSongs.h"
#include "controller/Playback.h"
#include "core/Settings.h"
#include "support/FakeSpotifyWeb.h"
#include "support/LogCapture.h"
#include "support/MemorySecretStore.h"
#include "support/ScratchSettings.h"
#include "support/Wait.h"
#include "views/PlayerView.h"

using namespace velmora;
using test::FakeSpotifyWeb;

namespace {

// The id takes the spotify: form whatever the source is, so a song from another player can carry
// an id that looks like Spotify's and only its source tells them apart.
Track song(const QString &id, MediaSource source = MediaSource::spotify, const QString &kind = QStringLiteral("track"))
{
    Track t;
    t.source = source;
    t.id = QStringLiteral("spotify:%1:%2").arg(kind, id);
    t.name = QStringLiteral("Song ") + id;
    t.duration = 200;
    t.isPlaying = true;
    return t;
}

// Runs the real account and controller against the fake server. Members are destroyed in reverse
// order, so the clock and settings outlast the fakes, account and owners built with them.
class LikeButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        web.useIn(scratch.settings);
        scratch.settings.set(Settings::spotifyClientID, QStringLiteral("client-7"));
        // Seeded before the account is made, so it links from the stored token and no test has to
        // sign in.
        store->secrets.insert(QStringLiteral("spotifyRefreshToken"), QStringLiteral("R0"));
        account = std::make_unique<SpotifyAccount>(scratch.settings, store, clock);
        Services given;
        given.account = account.get();
        fakes = std::make_unique<test::FakeServices>(scratch.settings, clock, given);
        app = std::make_unique<Owners>(scratch.settings, fakes->services, clock);
        // Answers within the call, so a poll renders before show() returns and tests can check the
        // button without running the event loop.
        app->playback.setFetch([this](std::function<void(PlayerState)> done) { done(held); }); // polls keep the shown state
        app->build();
        // A fatal failure here makes gtest skip the test body, so tests can rely on a linked
        // account.
        ASSERT_TRUE(test::spinUntil([this] { return account->isConnected(); }));
    }
    void TearDown() override
    {
        // The owners go first: the services they were built with hold a bare pointer to the
        // account.
        app.reset();
        account.reset();
    }

    void show(const Track &t)
    {
        held = PlayerState::playing(t);
        app->playback.poll();
    }
    // False for a song known as not liked and for one not looked up yet; isLiked() and
    // knownCount() tell the two apart.
    bool showsLiked() const { return app->panel.player()->likeButton->symbol() == QStringLiteral("checkmark.circle.fill"); }
    // Matches by prefix: "GET" counts every read, while a prefix with the path and uris counts one
    // song's call.
    int calls(const QString &prefix) const
    {
        const QStringList all = web.apiCalls();
        return int(std::count_if(all.cbegin(), all.cend(), [&](const QString &c) { return c.startsWith(prefix); }));
    }

    ManualClock clock;
    test::ScratchSettings scratch;
    std::unique_ptr<test::FakeServices> fakes;
    PlayerState held = PlayerState::notRunning();
    FakeSpotifyWeb web;
    std::shared_ptr<test::MemorySecretStore> store = std::make_shared<test::MemorySecretStore>();
    std::unique_ptr<SpotifyAccount> account;
    std::unique_ptr<Owners> app;
};

} // namespace

TEST_F(LikeButton, RenderingTheSameSongLooksItUpOnce)
{
    web.liked.insert(QStringLiteral("spotify:track:A"));
    web.tokenAnswer.delayMs = 300; // the lookup stays in flight over several renders
    // Four renders 20 ms apart take about 80 ms, well within the 300 ms token delay, so each comes
    // before the answer.
    for (int i = 0; i < 4; ++i) {
        show(song("A"));
        test::spinFor(20);
    }
    EXPECT_FALSE(showsLiked()); // not known yet
    ASSERT_TRUE(test::spinUntil([this] { return showsLiked(); }));
    show(song("A"));
    test::spinFor(50);
    EXPECT_EQ(calls("GET /v1/me/library/contains"), 1);
    EXPECT_TRUE(app->panel.player()->likeButton->isVisibleTo(app->panel.player()));
    // The cache key is the track's id, spotify:track:A, with another spotify: in front.
    EXPECT_EQ(app->likes.isLiked(QStringLiteral("spotify:spotify:track:A")), std::optional<bool>(true));
}

TEST_F(LikeButton, AFailedLookupIsAskedAgainOnTheNextRender)
{
    web.server.route("/v1/me/library/contains", FakeSpotifyWeb::json(500, "down"));
    show(song("A"));
    // Both conditions matter: the request can be counted while its failure is still on the way,
    // and a render then would find the first lookup pending.
    ASSERT_TRUE(test::spinUntil([this] { return !app->likes.lookupsPending() && calls("GET") == 1; }));
    EXPECT_FALSE(showsLiked());
    EXPECT_EQ(app->likes.knownCount(), 0);
    show(song("A"));
    EXPECT_TRUE(test::spinUntil([this] { return calls("GET") == 2; }));
}

TEST_F(LikeButton, ToggleShowsAtOnceAndSendsPutThenDelete)
{
    web.libraryAnswer = FakeSpotifyWeb::json(200, {});
    web.libraryAnswer->delayMs = 200;
    // The lookup fails, so the first toggle starts from an unknown state.
    web.server.route("/v1/me/library/contains", FakeSpotifyWeb::Response(500, "unknown"));
    show(song("A"));
    app->presenter.toggleLiked(); // not looked up yet: counts as not liked
    // Checked with no event loop run since the toggle, so no server reply can have set the symbol.
    EXPECT_TRUE(showsLiked());
    ASSERT_TRUE(test::spinUntil([this] { return calls("PUT /v1/me/library?uris=spotify:track:A") == 1; }));
    app->presenter.toggleLiked();
    EXPECT_FALSE(showsLiked());
    ASSERT_TRUE(test::spinUntil([this] { return calls("DELETE /v1/me/library?uris=spotify:track:A") == 1; }));
    // Outlasts the 200 ms answer delay, so a late reply to either call would show if it brought
    // the checkmark back.
    test::spinFor(300);
    EXPECT_FALSE(showsLiked());
    EXPECT_EQ(app->likes.isLiked(QStringLiteral("spotify:spotify:track:A")), std::optional<bool>(false));
}

TEST_F(LikeButton, ARefusedToggleIsTakenBack)
{
    web.liked.insert(QStringLiteral("spotify:track:A"));
    show(song("A"));
    ASSERT_TRUE(test::spinUntil([this] { return showsLiked(); }));
    // Set once the song is known as liked, so the undo has a true value to return to.
    web.libraryAnswer = FakeSpotifyWeb::json(403, R"({"error":{"status":403,"message":"Insufficient client scope"}})");
    test::LogCapture log;
    app->presenter.toggleLiked();
    EXPECT_FALSE(showsLiked());
    ASSERT_TRUE(test::spinUntil([this] { return showsLiked(); }));
    // The server's own message and status come first, then the advice; the log line and the tray
    // must carry the same text.
    const QString message =
        QStringLiteral("Spotify said: Insufficient client scope (403). Click Disconnect, then Connect Spotify again and accept.");
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Liked Songs failed: ") + message));
    EXPECT_EQ(app->tray.spotifyError(), message);
    EXPECT_EQ(app->likes.isLiked(QStringLiteral("spotify:spotify:track:A")), std::optional<bool>(true));
}

TEST_F(LikeButton, OnlySpotifySongsHaveTheButton)
{
    // The episode has the right source but the wrong kind; the other two have a track id but the
    // wrong source.
    for (const Track &t : {song("E", MediaSource::spotify, QStringLiteral("episode")), song("A", MediaSource::chrome),
                           song("A", MediaSource::system)}) {
        show(t);
        EXPECT_FALSE(app->panel.player()->likeButton->isVisibleTo(app->panel.player())) << t.id.toStdString();
        // Called on the presenter directly, so the refusal cannot rest on the button being hidden.
        app->presenter.toggleLiked();
    }
    test::spinFor(100);
    EXPECT_TRUE(web.server.requests().isEmpty());
    EXPECT_EQ(app->likes.knownCount(), 0);
}

TEST_F(LikeButton, WithoutALinkTheButtonSendsNothing)
{
    account->disconnect();
    show(song("A"));
    app->presenter.toggleLiked();
    test::spinFor(100);
    // No request of any kind is allowed, so neither linking in SetUp nor disconnecting may contact
    // the server.
    EXPECT_TRUE(web.server.requests().isEmpty());
    EXPECT_EQ(app->likes.knownCount(), 0);
    EXPECT_FALSE(showsLiked());
}

TEST_F(LikeButton, AnAccountChangeEmptiesTheCache)
{
    web.liked.insert(QStringLiteral("spotify:track:A"));
    show(song("A"));
    ASSERT_TRUE(test::spinUntil([this] { return showsLiked(); }));
    account->disconnect();
    // Checked straight after disconnect(), so the cache must be emptied and the button redrawn
    // within that call, not on a later poll.
    EXPECT_EQ(app->likes.knownCount(), 0);
    EXPECT_FALSE(showsLiked()); // re-rendered with the plus
}
