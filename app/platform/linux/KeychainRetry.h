// Which failures of a keyring operation are tried once more, on a fresh connection to the Secret
// Service. Pure: decided by QtKeychain's error code alone.
#pragma once
#include <qt6keychain/keychain.h>

namespace velmora {

// Only the fault the retry exists for: libsecret's connection outlived the Secret Service that
// made it (the keyring was restarted, or started late), which QtKeychain reports as OtherError
// ("The session wrapping the secret does not exist"; no service at all gives it too, and fails
// again at once). A locked keyring whose unlock prompt was dismissed gives AccessDenied: asking
// again would show the prompt the user just dismissed. The rest are answers, not faults of the
// connection.
constexpr bool retryOnFreshConnection(QKeychain::Error error)
{
    return error == QKeychain::OtherError;
}

} // namespace velmora
