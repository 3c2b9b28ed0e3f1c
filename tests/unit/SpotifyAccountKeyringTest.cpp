// The Spotify account's refreshes and keyring: needs after expiry share one refresh, a refused
// refresh answers every waiter, and what happens when the keyring refuses to keep, remove or read.
#include "SpotifyAccountFixture.h"

using namespace velmora;
using namespace velmora::test;

// Three calls made back to back with an expired access token must lead to one token request, and
// the refresh token that comes with it must replace R0 both in the keyring and in the next
// refresh.
TEST_F(SpotifyAccountTest, ConcurrentNeedsAfterExpiryShareOneRefresh)
{
    make();
    web.tokenAnswer = FakeSpotifyWeb::token(QStringLiteral("A1"), 3600, std::nullopt);
    lookup();
    ASSERT_EQ(web.tokenForms().size(), 1);
    // The token from a 3600 s answer counts as expired after 3540 s, so 3600 s is safely past it.
    clock.advance(3600); // idle for an hour: the access token has expired

    // A track change's lookup and a like arrive together; the service rotates refresh tokens.
    web.tokenAnswer = FakeSpotifyWeb::token(QStringLiteral("A2"), 3600, QStringLiteral("R1"));
    // The delay keeps the refresh in flight while all three needs are waiting on it.
    web.tokenAnswer.delayMs = 300;
    std::optional<std::optional<bool>> looked;
    std::optional<std::optional<QString>> liked;
    account->isLiked(QStringLiteral("T1"), [&](std::optional<bool> b) { looked = b; });
    account->setLiked(QStringLiteral("T1"), true, [&](std::optional<QString> m) { liked = m; });
    account->isLiked(QStringLiteral("T2"), [](std::optional<bool>) {});
    ASSERT_TRUE(test::spinUntil([&] { return looked && liked; }, 8000));
    EXPECT_EQ(*liked, std::nullopt);
    ASSERT_EQ(web.tokenForms().size(), 2) << "one refresh for all three needs";
    // The first answer carried no refresh token, so R0 is still the one to send.
    EXPECT_EQ(web.tokenForms()[1].queryItemValue("refresh_token"), QStringLiteral("R0"));
    EXPECT_EQ(web.lastAuthorization(), QByteArray("Bearer A2"));
    EXPECT_TRUE(account->isConnected());
    test::spinFor(20);
    // The short spin above gives the keyring write time to finish after the like has been
    // answered.
    EXPECT_EQ(store->secrets.value(refreshKey), QStringLiteral("R1"));

    // The next refresh sends the rotated token.
    clock.advance(3600);
    web.tokenAnswer.delayMs = 0;
    lookup();
    EXPECT_EQ(web.tokenForms().last().queryItemValue("refresh_token"), QStringLiteral("R1"));
}

// Three likes wait on one refused refresh. Each must get the message, but the link may be removed,
// and the removal signalled, a single time.
TEST_F(SpotifyAccountTest, ARefusedRefreshAnswersEveryWaiterAndRemovesTheLinkOnce)
{
    make();
    web.tokenAnswer = FakeSpotifyWeb::json(400, R"({"error":"invalid_grant","error_description":"Invalid refresh token"})");
    // Keeps the refusal back until all three likes have been queued.
    web.tokenAnswer.delayMs = 200;
    QList<std::optional<QString>> messages;
    for (int i = 0; i < 3; ++i)
        account->setLiked(QStringLiteral("T1"), true, [&](std::optional<QString> m) { messages << m; });
    ASSERT_TRUE(test::spinUntil([&] { return messages.size() == 3; }, 8000));
    for (const auto &m : messages)
        EXPECT_EQ(m, QStringLiteral("The Spotify link expired. Connect Spotify again in Settings."));
    EXPECT_EQ(web.tokenForms().size(), 1);
    EXPECT_FALSE(account->isConnected());
    EXPECT_EQ(changes, 2); // found at start, removed once
}

// When the service hands out R1 and the keyring cannot store it, the account has to work from its
// own copy of R1 and go on trying to write it.
TEST_F(SpotifyAccountTest, ANewRefreshTokenTheKeyringRefusedIsKeptAndWrittenLater)
{
    make();
    account->keyringRetryMs = 100;
    // Set only after make(), so R0 has been read and the account is linked before the keyring
    // stops answering.
    store->unavailable = true; // the keyring stops answering (locked, gone)
    web.tokenAnswer = FakeSpotifyWeb::token(QStringLiteral("A1"), 3600, QStringLiteral("R1"));
    EXPECT_EQ(like(true), std::nullopt) << "the like itself goes through";
    test::spinFor(50);
    EXPECT_EQ(store->secrets.value(refreshKey), QStringLiteral("R0")) << "not written yet";
    EXPECT_TRUE(account->isConnected());

    // Until the keyring takes it, the new token is the one sent: the old one may be retired.
    clock.advance(3600);
    web.tokenAnswer = FakeSpotifyWeb::token(QStringLiteral("A2"), 3600, std::nullopt);
    lookup();
    // The store still holds R0 here and the A2 answer brings no new token, so R1 can only come
    // from the account's memory.
    EXPECT_EQ(web.tokenForms().last().queryItemValue("refresh_token"), QStringLiteral("R1"));

    store->unavailable = false;
    // Nothing in the test asks for the write; the account's own retry, every 100 ms here, has to
    // bring R1 in.
    EXPECT_TRUE(test::spinUntil([&] { return store->secrets.value(refreshKey) == QStringLiteral("R1"); }, 3000));
}

// The user's disconnect takes effect at once even if the keyring refuses the removal. The intent
// to forget has to outlive the account object, so that the next start finishes the removal instead
// of reading R0 as a link.
TEST_F(SpotifyAccountTest, ARefusedRemovalIsToldAndTriedAgainAndNeverRevivesTheLink)
{
    make();
    QStringList problems;
    QObject::connect(account.get(), &SpotifyAccount::keyringProblem, [&](const QString &m) { problems << m; });
    account->keyringRetryMs = 100;
    store->unavailable = true;
    account->disconnect();
    ASSERT_TRUE(test::spinUntil([&] { return !problems.isEmpty(); }, 3000));
    EXPECT_TRUE(problems.first().startsWith(QStringLiteral("Velmora could not remove the Spotify link from your keyring")))
        << problems.first().toStdString();
    EXPECT_FALSE(account->isConnected());
    EXPECT_TRUE(store->secrets.contains(refreshKey)) << "still in the keyring";
    test::spinFor(350); // a few silent retries
    // 350 ms leaves room for about three retries at 100 ms, yet the problem is reported for the
    // first refusal only.
    EXPECT_EQ(problems.size(), 1) << "told once";

    // A start before the keyring answers again does not take the old token as a link.
    store->unavailable = false;
    QObject::disconnect(account.get(), &SpotifyAccount::keyringProblem, nullptr, nullptr);
    changes = 0;
    // The same settings and store are passed on, which is how this stands for a restart: the
    // leftover R0 and the pending removal are both still there.
    account = std::make_unique<SpotifyAccount>(scratch.settings, store, clock);
    QObject::connect(account.get(), &SpotifyAccount::linkChanged, [this] { ++changes; });
    EXPECT_TRUE(test::spinUntil([&] { return !store->secrets.contains(refreshKey); }, 3000)) << "removed at the start";
    EXPECT_FALSE(account->isConnected());
    // No signal at all: the old token was neither announced as a link nor then withdrawn.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(like(true), QStringLiteral("Spotify is not connected."));
    // The pending mark must go once the token is gone, as it stands for a removal still to be
    // done.
    EXPECT_FALSE(scratch.settings.isPresent(Settings::spotifyForgetPending));
}

// The same account finishes a refused removal by itself, without a restart or another call, and
// then clears the pending mark.
TEST_F(SpotifyAccountTest, ARemovalRefusedOnceSucceedsOnTheRetry)
{
    make();
    account->keyringRetryMs = 100;
    store->unavailable = true;
    account->disconnect();
    // 30 ms is long enough for the first attempt to be refused and shorter than the 100 ms retry,
    // so the retry is what meets the working keyring.
    test::spinFor(30);
    store->unavailable = false;
    EXPECT_TRUE(test::spinUntil([&] { return !store->secrets.contains(refreshKey); }, 3000));
    EXPECT_TRUE(test::spinUntil([this] { return !scratch.settings.isPresent(Settings::spotifyForgetPending); }, 1000));
}

// A refused read at start must not be taken as "no token stored" for good: either kind of need
// below has to cause one new read and bring the link up.
TEST_F(SpotifyAccountTest, AReadRefusedAtStartIsAskedAgainAtTheNextNeed)
{
    struct Case {
        const char *name;
        std::function<void(SpotifyAccount &)> need;
    };
    const QList<Case> cases = {
        {"a like", [](SpotifyAccount &a) { a.setLiked(QStringLiteral("T1"), true, [](std::optional<QString>) {}); }},
        {"the settings window", [](SpotifyAccount &a) { a.recheck(); }},
    };
    for (const Case &c : cases) {
        store->secrets.insert(refreshKey, QStringLiteral("R0"));
        store->unavailable = true; // locked at start
        changes = 0;
        // Replaces the account of the previous case, so each case begins with its own refused
        // read.
        make(std::nullopt);
        EXPECT_FALSE(account->isConnected()) << c.name;
        const int reads = store->reads;

        store->unavailable = false; // unlocked later
        c.need(*account);
        EXPECT_TRUE(test::spinUntil([&] { return account->isConnected(); }, 3000)) << c.name;
        // Exactly one more read than at the start: the need asks the keyring again, but not
        // repeatedly.
        EXPECT_EQ(store->reads, reads + 1) << c.name;
        EXPECT_EQ(changes, 1) << c.name << ": the card and the panel learn of the link";
    }
}

// The like that causes the second keyring read must also wait for it, then refresh with R0 and
// send its request, rather than answer that Spotify is not connected.
TEST_F(SpotifyAccountTest, ALikeThatFindsTheLinkGoesThrough)
{
    store->secrets.insert(refreshKey, QStringLiteral("R0"));
    store->unavailable = true; // locked at start
    make(std::nullopt);
    store->unavailable = false;
    EXPECT_EQ(like(true), std::nullopt);
    EXPECT_TRUE(web.liked.contains(QStringLiteral("spotify:track:T1")));
    EXPECT_EQ(web.tokenForms().last().queryItemValue("refresh_token"), QStringLiteral("R0"));
}
