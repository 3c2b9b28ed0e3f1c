// The secret store on Linux: the desktop's Secret Service (GNOME Keyring, KWallet's bridge, ...)
// through QtKeychain. Jobs run asynchronously and finish on the main thread. QtKeychain's plain
// file fallback stays off: when no Secret Service answers, the operation fails instead. After a
// failure the next operation reaches the Secret Service afresh, so a keyring that was restarted
// (or started late) answers again; only a fault of that old connection is retried at once.
#include "platform/SecretStore.h"

#include <dlfcn.h>
#include <qt6keychain/keychain.h>

#include "platform/linux/KeychainRetry.h"

namespace velmora {

namespace {

const QString service = QStringLiteral("Velmora");

// libsecret (which QtKeychain loads at run time) keeps one connection to the Secret Service with
// its session for the life of the process; once that daemon is gone, every later call fails even
// when a new one answers. Dropping it makes the next call connect again. Nothing is loaded here
// that QtKeychain has not loaded already.
void forgetSecretServiceConnection()
{
    void *libsecret = ::dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!libsecret)
        return;
    if (auto disconnect = reinterpret_cast<void (*)()>(::dlsym(libsecret, "secret_service_disconnect")))
        disconnect();
    ::dlclose(libsecret);
}

bool failed(const QKeychain::Job *job)
{
    const bool fault = job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound;
    if (fault)
        forgetSecretServiceConnection();
    return fault;
}

class KeychainSecretStore : public SecretStore {
public:
    void read(const QString &account, std::function<void(ReadResult)> done) override
    {
        run([account] { return prepare(new QKeychain::ReadPasswordJob(service), account); },
            [done = std::move(done)](QKeychain::Job *job, bool fault) {
                ReadResult result;
                if (fault)
                    result.error = describe(job);
                else if (job->error() == QKeychain::NoError)
                    result.secret = static_cast<QKeychain::ReadPasswordJob *>(job)->textData();
                done(result);
            });
    }

    void write(const QString &account, const QString &secret, Done done) override
    {
        run([account, secret] {
                auto *job = new QKeychain::WritePasswordJob(service);
                job->setTextData(secret);
                return prepare(job, account);
            },
            finishWith(std::move(done)));
    }

    void remove(const QString &account, Done done) override
    {
        run([account] { return prepare(new QKeychain::DeletePasswordJob(service), account); }, finishWith(std::move(done)));
    }

private:
    using Finish = std::function<void(QKeychain::Job *job, bool fault)>;

    // Starts the job `make` builds; after a fault of the connection, once more on a fresh one (the
    // first call after a keyring restart fails on the old one). Other faults are not asked again.
    static void run(std::function<QKeychain::Job *()> make, Finish finish, bool retry = true)
    {
        QKeychain::Job *job = make();
        QObject::connect(job, &QKeychain::Job::finished, job, [job, make, finish, retry] {
            const bool fault = failed(job);
            if (fault && retry && retryOnFreshConnection(job->error())) {
                run(make, finish, false);
                return;
            }
            finish(job, fault);
        });
        job->start();
    }

    static QKeychain::Job *prepare(QKeychain::Job *job, const QString &account)
    {
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(account);
        return job;
    }

    static Finish finishWith(Done done)
    {
        return [done = std::move(done)](QKeychain::Job *job, bool fault) {
            done(fault ? std::optional<QString>(describe(job)) : std::nullopt);
        };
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
