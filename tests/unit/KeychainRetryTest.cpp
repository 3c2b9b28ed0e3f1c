// Which keyring failures are tried again on a fresh connection: only the dropped connection, never
// a refusal the user gave (a dismissed unlock prompt would be shown again).
#include <gtest/gtest.h>

#include "platform/linux/KeychainRetry.h"

using namespace velmora;

TEST(KeychainRetry, OnlyAFaultOfTheConnectionIsTriedAgain)
{
    struct Row {
        const char *name;
        QKeychain::Error error;
        bool retried;
    };
    const Row rows[] = {
        {"the connection outlived its keyring (OtherError)", QKeychain::OtherError, true},
        {"a locked keyring whose prompt was dismissed (AccessDenied)", QKeychain::AccessDenied, false},
        {"the user refused access", QKeychain::AccessDeniedByUser, false},
        {"no keyring backend", QKeychain::NoBackendAvailable, false},
        {"not implemented", QKeychain::NotImplemented, false},
        {"the entry could not be deleted", QKeychain::CouldNotDeleteEntry, false},
        {"no such entry", QKeychain::EntryNotFound, false},
        {"no error", QKeychain::NoError, false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(retryOnFreshConnection(r.error), r.retried) << r.name;
}
