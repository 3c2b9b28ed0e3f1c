// The fixture of the Spotify account's tests: a local fake of the accounts service and the Web API,
// an in-memory keyring and a manual clock.
#pragma once
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "account/SpotifyAccount.h"
#include "core/Settings.h"
#include "support/FakeSpotifyWeb.h"
#include "support/LogCapture.h"
#include "support/MemorySecretStore.h"
#include "support/ScratchSettings.h"
#include "support/Wait.h"

namespace velmora::test {

inline const QString refreshKey = QStringLiteral("spotifyRefreshToken");

// Each test decides when the account starts: SetUp only prepares the fake web and the settings, so
// a test can fill the store or change settings before calling make().
class SpotifyAccountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        web.useIn(scratch.settings);
        // The padding is deliberate: tests expect the account to report and send "client-7"
        // without it.
        scratch.settings.set(Settings::spotifyClientID, QStringLiteral("  client-7 \n"));
    }
    void TearDown() override
    {
        // The account goes first, while the settings, store and clock it was given, and the
        // counter its signal handler writes, still exist.
        account.reset();
    }

    // An account whose keyring holds `refresh` (none: nothing stored).
    SpotifyAccount &make(std::optional<QString> refresh = QStringLiteral("R0"))
    {
        // With nullopt the store is left as it is, not emptied, so a token the test inserted
        // itself stays there to be found.
        if (refresh)
            store->secrets.insert(refreshKey, *refresh);
        account = std::make_unique<SpotifyAccount>(scratch.settings, store, clock);
        QObject::connect(account.get(), &SpotifyAccount::linkChanged, [this] { ++changes; });
        test::spinUntil([this] { return store->reads > 0; });
        test::spinFor(10);
        return *account;
    }

    std::optional<bool> lookup(const QString &id = QStringLiteral("T1"))
    {
        // The outer optional tells whether the callback ran, the inner one is its answer; a
        // timeout also returns nullopt, but fails the expectation first.
        std::optional<std::optional<bool>> answer;
        account->isLiked(id, [&](std::optional<bool> b) { answer = b; });
        EXPECT_TRUE(test::spinUntil([&] { return answer.has_value(); }));
        return answer.value_or(std::nullopt);
    }

    std::optional<QString> like(bool liked, const QString &id = QStringLiteral("T1"))
    {
        std::optional<std::optional<QString>> answer;
        account->setLiked(id, liked, [&](std::optional<QString> m) { answer = m; });
        EXPECT_TRUE(test::spinUntil([&] { return answer.has_value(); }, 8000));
        return answer.value_or(QStringLiteral("no answer"));
    }

    test::ScratchSettings scratch;
    FakeSpotifyWeb web;
    ManualClock clock;
    std::shared_ptr<test::MemorySecretStore> store = std::make_shared<test::MemorySecretStore>();
    std::unique_ptr<SpotifyAccount> account;
    int changes = 0;
};


} // namespace velmora::test
