// An in-memory secret store for tests: answers on the next turn of the event loop, like a real
// keyring, and can be told to fail as if no Secret Service answered, or to answer late.
#pragma once
#include <QHash>
#include <QTimer>

#include "platform/SecretStore.h"

namespace velmora::test {

class MemorySecretStore : public SecretStore {
public:
    QHash<QString, QString> secrets;
    bool unavailable = false; // every call fails
    int delayMs = 0;          // answers this late (a keyring waiting for its unlock prompt)
    int reads = 0;

    void read(const QString &account, std::function<void(ReadResult)> done) override
    {
        ++reads;
        later([this, account, done] {
            ReadResult r;
            if (unavailable)
                r.error = QStringLiteral("The name org.freedesktop.secrets was not provided");
            else if (secrets.contains(account))
                r.secret = secrets.value(account);
            done(r);
        });
    }
    void write(const QString &account, const QString &secret, Done done) override
    {
        later([this, account, secret, done] {
            if (!unavailable)
                secrets.insert(account, secret);
            done(failure());
        });
    }
    void remove(const QString &account, Done done) override
    {
        later([this, account, done] {
            if (!unavailable)
                secrets.remove(account);
            done(failure());
        });
    }

private:
    std::optional<QString> failure() const
    {
        return unavailable ? std::optional<QString>(QStringLiteral("no Secret Service")) : std::nullopt;
    }
    // Dropped with the store when it goes first.
    void later(std::function<void()> f) { QTimer::singleShot(delayMs, &context_, std::move(f)); }

    QObject context_;
};

} // namespace velmora::test
