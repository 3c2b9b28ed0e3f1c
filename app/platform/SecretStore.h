// The platform's secure credential store (the Secret Service on Linux, the login keychain on
// macOS): one secret per account name under the service "Velmora". Every call returns at once
// and answers later on the main thread; nothing is ever written anywhere else as a fallback.
#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class SecretStore {
public:
    // A finished read: the secret (none when nothing is stored) or, when the store could not be
    // asked at all, an error description for the user.
    struct ReadResult {
        std::optional<QString> secret;
        std::optional<QString> error;
    };
    // A finished write or removal: none on success, else an error description.
    using Done = std::function<void(std::optional<QString> error)>;

    virtual ~SecretStore() = default;

    virtual void read(const QString &account, std::function<void(ReadResult)> done) = 0;
    virtual void write(const QString &account, const QString &secret, Done done) = 0;
    virtual void remove(const QString &account, Done done) = 0;

    // The platform's store for the service "Velmora".
    static std::shared_ptr<SecretStore> create();
};

} // namespace velmora
