// The secret store on Linux: the desktop's Secret Service (GNOME Keyring, KWallet's bridge, ...)
// through QtKeychain. Jobs run asynchronously and finish on the main thread. QtKeychain's plain
// file fallback stays off: when no Secret Service answers, the operation fails instead.
#include "platform/SecretStore.h"

#include <qt6keychain/keychain.h>

namespace velmora {

namespace {

const QString service = QStringLiteral("Velmora");

class KeychainSecretStore : public SecretStore {
public:
    void read(const QString &account, std::function<void(ReadResult)> done) override
    {
        auto *job = new QKeychain::ReadPasswordJob(service);
        prepare(job, account);
        QObject::connect(job, &QKeychain::Job::finished, job, [job, done = std::move(done)] {
            ReadResult result;
            if (job->error() == QKeychain::NoError)
                result.secret = job->textData();
            else if (job->error() != QKeychain::EntryNotFound)
                result.error = describe(job);
            done(result);
        });
        job->start();
    }

    void write(const QString &account, const QString &secret, Done done) override
    {
        auto *job = new QKeychain::WritePasswordJob(service);
        prepare(job, account);
        job->setTextData(secret);
        finishWith(job, std::move(done));
    }

    void remove(const QString &account, Done done) override
    {
        auto *job = new QKeychain::DeletePasswordJob(service);
        prepare(job, account);
        finishWith(job, std::move(done));
    }

private:
    static void prepare(QKeychain::Job *job, const QString &account)
    {
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(account);
    }

    static void finishWith(QKeychain::Job *job, Done done)
    {
        QObject::connect(job, &QKeychain::Job::finished, job, [job, done = std::move(done)] {
            const bool ok = job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
            done(ok ? std::nullopt : std::optional<QString>(describe(job)));
        });
        job->start();
    }

    static QString describe(const QKeychain::Job *job)
    {
        return job->errorString().isEmpty() ? QStringLiteral("error %1").arg(int(job->error())) : job->errorString();
    }
};

} // namespace

std::shared_ptr<SecretStore> SecretStore::create()
{
    return std::make_shared<KeychainSecretStore>();
}

} // namespace velmora
