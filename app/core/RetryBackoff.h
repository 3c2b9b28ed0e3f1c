// Which downloads wait after failing, and for how long: a cover or favicon that fails is not
// asked for again at every poll, and one that comes back is asked again soon. Pure: the time is
// handed in.
#pragma once
#include <QHash>
#include <QString>

namespace velmora {

// Seconds after the `failures`-th failure in a row: 5, 10, 20, ... at most 300. Quillfeed's
// covers wait the same (helper/logic/RetryDelay); one test table checks both.
double retryDelay(int failures);

class RetryBackoff {
public:
    static constexpr int keyLimit = 200; // waiting keys; emptied wholesale before the 201st

    // False while `key` waits after a failure.
    bool mayTry(const QString &key, double now) const;
    // Another failure in a row: `key` waits retryDelay(failures) from `now`.
    void failed(const QString &key, double now);
    // Forgets `key`'s failures.
    void succeeded(const QString &key) { waits_.remove(key); }

    int size() const { return int(waits_.size()); }

private:
    struct Wait {
        int failures = 0;
        double until = 0;
    };
    QHash<QString, Wait> waits_;
};

} // namespace velmora
