// The refresh token in a real Secret Service (gnome-keyring-daemon on the test's private bus):
// a sign-in stores it there and nowhere else, a new start finds it, disconnecting removes it; with
// no Secret Service on the bus the sign-in ends with a clear message and stores nothing. A call
// after a keyring restart is tried again on a fresh connection; a dismissed unlock prompt is not
// asked for again.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "account/SpotifyAccount.h"
#include "base/Clock.h"
#include "core/Settings.h"
#include "platform/SecretStore.h"
#include "support/FakeSpotifyWeb.h"
#include "support/FilesContaining.h"
#include "support/LogCapture.h"
#include "support/PrivateBus.h"
#include "support/ScratchSettings.h"
#include "support/SecretServiceDaemon.h"
#include "support/StopProcess.h"
#include "support/Wait.h"

using namespace velmora;
using test::FakeSpotifyWeb;

namespace {

const QStringList tokenAttributes = {QStringLiteral("server"), QStringLiteral("Velmora"), QStringLiteral("user"),
                                     QStringLiteral("spotifyRefreshToken")};


// The keyring library's bus connection ends the process when its bus goes away while events still
// run (GLib's exit-on-close), so the keyring tests share one bus, stopped after the last test.
// It starts no service on demand: a keyring is there only when a test starts one.
class KeyringBus : public ::testing::Environment {
public:
    static test::PrivateBus &get()
    {
        if (!bus_)
            bus_ = std::make_unique<test::PrivateBus>(false);
        return *bus_;
    }
    void TearDown() override { bus_.reset(); }

private:
    static inline std::unique_ptr<test::PrivateBus> bus_;
};
[[maybe_unused]] const auto *keyringBus = ::testing::AddGlobalTestEnvironment(new KeyringBus);

// Counts the requests to unlock the keyring on the test's bus (each one shows the unlock prompt
// on a desktop), through a dbus-monitor this helper starts and stops by its pid.
class UnlockWatch {
public:
    UnlockWatch()
    {
        monitor_.start(QStringLiteral("dbus-monitor"), {QStringLiteral("--session"), QStringLiteral("type='method_call',member='Unlock'"),
                                                        QStringLiteral("type='method_call',member='VelmoraProbe'")});
        // Ready once it reports a call of ours (which the bus itself refuses).
        ready_ = monitor_.waitForStarted(5000) && test::spinUntil([this] {
            QDBusConnection::sessionBus().send(QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/"), QStringLiteral("org.velmora.Test"),
                QStringLiteral("VelmoraProbe")));
            test::spinFor(100);
            return seen().contains("member=VelmoraProbe");
        }, 5000);
    }
    ~UnlockWatch() { test::stopProcess(monitor_); }

    bool ready() const { return ready_; }
    int asked() { return int(seen().count("member=Unlock\n")); }

private:
    const QByteArray &seen()
    {
        seen_ += monitor_.readAllStandardOutput();
        return seen_;
    }

    QProcess monitor_;
    QByteArray seen_;
    bool ready_ = false;
};

// Writes `secret` through a new store and returns its answer (none: written).
std::optional<QString> writeToken(const QString &secret)
{
    std::optional<std::optional<QString>> written;
    SecretStore::create()->write(QStringLiteral("spotifyRefreshToken"), secret, [&](std::optional<QString> error) { written = error; });
    EXPECT_TRUE(test::spinUntil([&] { return written.has_value(); }, 10000));
    return written.value_or(QStringLiteral("no answer"));
}

class KeyringSignIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(KeyringBus::get().address().isEmpty()) << "dbus-daemon did not start";
        web.useIn(scratch.settings);
        web.tokenAnswer = FakeSpotifyWeb::token(QStringLiteral("access-secret-1"), 3600, QStringLiteral("refresh-secret-1"));
        scratch.settings.set(Settings::spotifyClientID, QStringLiteral("client-7"));
    }

    // Signs in through the fake and returns the sign-in's message (none: connected).
    std::optional<QString> signIn(SpotifyAccount &account)
    {
        std::optional<std::optional<QString>> result;
        account.logSignInAddress = true; // the address goes to the log, where the test reads it
        account.connect([&](std::optional<QString> m) { result = m; });
        QUrl url;
        for (const QString &line : log.lines())
            if (line.startsWith(QStringLiteral("oauth url: ")))
                url = QUrl(line.mid(11));
        FakeSpotifyWeb::browse(url);
        EXPECT_TRUE(test::spinUntil([&] { return result.has_value(); }, 15000));
        return result.value_or(QStringLiteral("no answer"));
    }

    void expectNoSecretOutsideTheKeyring()
    {
        for (const QByteArray &secret : {QByteArray("refresh-secret-1"), QByteArray("access-secret-1")}) {
            scratch.settings.flush();
            EXPECT_EQ(test::filesContaining(scratch.folder.path(), secret), QStringList()) << secret.constData();
            EXPECT_FALSE(log.lines().join('\n').contains(QString::fromLatin1(secret))) << secret.constData();
        }
    }

    test::ScratchSettings scratch; // the settings folder, searched for secrets
    FakeSpotifyWeb web;
    test::LogCapture log;
};

} // namespace

TEST_F(KeyringSignIn, TheRefreshTokenLivesInTheSecretService)
{
    test::SecretServiceDaemon keyring;
    ASSERT_GT(keyring.pid(), 0) << "gnome-keyring-daemon did not come up on the bus";
    {
        SpotifyAccount account(scratch.settings, SecretStore::create());
        EXPECT_EQ(signIn(account), std::nullopt);
        EXPECT_TRUE(account.isConnected());
    }
    EXPECT_EQ(keyring.lookup(tokenAttributes), QStringLiteral("refresh-secret-1"));
    expectNoSecretOutsideTheKeyring();

    // A new start finds the link in the keyring and refreshes with it.
    SpotifyAccount again(scratch.settings, SecretStore::create());
    ASSERT_TRUE(test::spinUntil([&] { return again.isConnected(); }, 10000));
    std::optional<std::optional<QString>> liked;
    again.setLiked(QStringLiteral("T1"), true, [&](std::optional<QString> m) { liked = m; });
    ASSERT_TRUE(test::spinUntil([&] { return liked.has_value(); }, 10000));
    EXPECT_EQ(*liked, std::nullopt);
    EXPECT_EQ(web.tokenForms().last().queryItemValue(QStringLiteral("refresh_token")), QStringLiteral("refresh-secret-1"));

    again.disconnect();
    EXPECT_TRUE(test::spinUntil([&] { return keyring.lookup(tokenAttributes).isEmpty(); }, 10000));
    expectNoSecretOutsideTheKeyring();
}

TEST_F(KeyringSignIn, WithoutASecretServiceNothingIsStored)
{
    SpotifyAccount account(scratch.settings, SecretStore::create());
    const std::optional<QString> message = signIn(account);
    ASSERT_TRUE(message.has_value());
    EXPECT_TRUE(message->startsWith(QStringLiteral("Velmora could not keep the Spotify link: no keyring (Secret Service) answered")))
        << message->toStdString();
    EXPECT_FALSE(account.isConnected());
    EXPECT_FALSE(account.hasAccessToken());
    expectNoSecretOutsideTheKeyring();
    EXPECT_FALSE(message->contains(QStringLiteral("secret-1")));
}

// ---- The keyring's refusals, with a real gnome-keyring that stops and comes back ----

TEST_F(KeyringSignIn, AReadRefusedAtStartIsAskedAgainAtTheNextNeed)
{
    // No keyring answers when Velmora starts (locked, not yet running).
    SpotifyAccount account(scratch.settings, SecretStore::create());
    int changes = 0;
    QObject::connect(&account, &SpotifyAccount::linkChanged, [&] { ++changes; });
    ASSERT_TRUE(test::spinUntil([&] {
        return log.lines().join('\n').contains(QStringLiteral("Spotify: no keyring answered"));
    }, 10000));
    EXPECT_FALSE(account.isConnected());

    // It answers later: a like reads it again, finds the link and goes through.
    test::SecretServiceDaemon keyring;
    ASSERT_GT(keyring.pid(), 0);
    ASSERT_EQ(writeToken(QStringLiteral("refresh-secret-1")), std::nullopt); // as an earlier Velmora left it
    std::optional<std::optional<QString>> liked;
    account.setLiked(QStringLiteral("T1"), true, [&](std::optional<QString> m) { liked = m; });
    ASSERT_TRUE(test::spinUntil([&] { return liked.has_value(); }, 10000));
    EXPECT_EQ(*liked, std::nullopt);
    EXPECT_TRUE(account.isConnected());
    EXPECT_EQ(changes, 1) << "the panel and the card learn of the link";
    ASSERT_FALSE(web.tokenForms().isEmpty());
    EXPECT_EQ(web.tokenForms().last().queryItemValue(QStringLiteral("refresh_token")), QStringLiteral("refresh-secret-1"));
}

TEST_F(KeyringSignIn, WhileTheKeyringIsAwayTheLinkIsKeptAndItsRemovalWaits)
{
    auto keyring = std::make_unique<test::SecretServiceDaemon>();
    ASSERT_GT(keyring->pid(), 0);
    ManualClock clock;
    SpotifyAccount account(scratch.settings, SecretStore::create(), clock);
    account.keyringRetryMs = 500;
    QStringList problems;
    QObject::connect(&account, &SpotifyAccount::keyringProblem, [&](const QString &m) { problems << m; });
    ASSERT_EQ(signIn(account), std::nullopt);
    ASSERT_EQ(keyring->lookup(tokenAttributes), QStringLiteral("refresh-secret-1"));
    const auto like = [&] {
        std::optional<std::optional<QString>> liked;
        account.setLiked(QStringLiteral("T1"), true, [&](std::optional<QString> m) { liked = m; });
        EXPECT_TRUE(test::spinUntil([&] { return liked.has_value(); }, 10000));
        return liked.value_or(QStringLiteral("no answer"));
    };

    // The keyring goes away; an hour later a refresh brings a new refresh token.
    keyring->stop();
    web.tokenAnswer = FakeSpotifyWeb::token(QStringLiteral("access-secret-2"), 3600, QStringLiteral("refresh-secret-2"));
    clock.advance(3600);
    EXPECT_EQ(like(), std::nullopt);
    ASSERT_TRUE(test::spinUntil([&] {
        return log.lines().join('\n').contains(QStringLiteral("Spotify: the keyring refused the new refresh token"));
    }, 10000));
    // The next refresh sends the new one, which only memory holds.
    web.tokenAnswer = FakeSpotifyWeb::token(QStringLiteral("access-secret-3"), 3600, std::nullopt);
    clock.advance(3600);
    EXPECT_EQ(like(), std::nullopt);
    EXPECT_EQ(web.tokenForms().last().queryItemValue(QStringLiteral("refresh_token")), QStringLiteral("refresh-secret-2"));

    // A keyring answers again (a new one here: the stopped one's files stay locked): the new
    // token is written there.
    keyring = std::make_unique<test::SecretServiceDaemon>();
    ASSERT_GT(keyring->pid(), 0);
    EXPECT_TRUE(test::spinUntil([&] { return keyring->lookup(tokenAttributes) == QStringLiteral("refresh-secret-2"); }, 10000));

    // Disconnecting while it is away: the user is told, and the removal is done once one answers.
    keyring->stop();
    account.disconnect();
    ASSERT_TRUE(test::spinUntil([&] { return !problems.isEmpty(); }, 10000));
    EXPECT_TRUE(problems.first().startsWith(QStringLiteral("Velmora could not remove the Spotify link from your keyring")));
    EXPECT_FALSE(account.isConnected());
    EXPECT_TRUE(scratch.settings.isPresent(Settings::spotifyForgetPending));
    keyring = std::make_unique<test::SecretServiceDaemon>();
    ASSERT_GT(keyring->pid(), 0);
    EXPECT_TRUE(test::spinUntil([this] { return !scratch.settings.isPresent(Settings::spotifyForgetPending); }, 10000))
        << "the removal went through";
    EXPECT_EQ(problems.size(), 1) << "told once";
    expectNoSecretOutsideTheKeyring();
    for (const QString &p : problems)
        EXPECT_FALSE(p.contains(QStringLiteral("secret-"))) << "no token in a message";
}

TEST_F(KeyringSignIn, TheFirstCallAfterAKeyringRestartIsTriedAgainOnAFreshConnection)
{
    auto keyring = std::make_unique<test::SecretServiceDaemon>();
    ASSERT_GT(keyring->pid(), 0);
    ASSERT_EQ(writeToken(QStringLiteral("refresh-secret-1")), std::nullopt);
    // The keyring restarts: the session of the old connection is gone with it.
    keyring->stop();
    keyring = std::make_unique<test::SecretServiceDaemon>();
    ASSERT_GT(keyring->pid(), 0);
    EXPECT_EQ(writeToken(QStringLiteral("refresh-secret-2")), std::nullopt);
    EXPECT_EQ(keyring->lookup(tokenAttributes), QStringLiteral("refresh-secret-2"));
}

TEST_F(KeyringSignIn, ADismissedUnlockPromptIsNotAskedForAgain)
{
    test::SecretServiceDaemon keyring(true); // locked; its prompts end dismissed
    ASSERT_GT(keyring.pid(), 0);
    // A first write settles the connection on this keyring: one left from an earlier keyring (in
    // this process) fails once on its old session, which would use up the retry.
    ASSERT_TRUE(writeToken(QStringLiteral("refresh-secret-0")).has_value());
    UnlockWatch unlocks;
    ASSERT_TRUE(unlocks.ready()) << "dbus-monitor did not start";
    const std::optional<QString> refused = writeToken(QStringLiteral("refresh-secret-1"));
    EXPECT_TRUE(refused.has_value()) << "a keyring left locked keeps nothing";
    test::spinFor(300);
    EXPECT_EQ(unlocks.asked(), 1);
    EXPECT_TRUE(keyring.lookup(tokenAttributes).isEmpty());
}
