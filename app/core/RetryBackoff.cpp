// The doubling wait and the keys that wait.
#include "core/RetryBackoff.h"

#include <algorithm>

namespace velmora {

// Spaces out retries per key, with a wait that doubles from 5 seconds and is clipped at the end: a
// seventh failure reaches 320 and waits 300.
double retryDelay(int failures)
{
    constexpr double first = 5, longest = 300;
    double delay = first;
    for (int i = 1; i < failures && delay < longest; ++i)
        delay *= 2;
    return std::min(delay, longest);
}

bool RetryBackoff::mayTry(const QString &key, double now) const
{
    const auto wait = waits_.constFind(key);
    return wait == waits_.constEnd() || now >= wait->until;
}

void RetryBackoff::failed(const QString &key, double now)
{
    // A key already waiting keeps its count even at the limit; only a new one empties the table.
    if (!waits_.contains(key) && waits_.size() >= keyLimit)
        waits_.clear();
    Wait &wait = waits_[key];
    ++wait.failures;
    wait.until = now + retryDelay(wait.failures);
}

} // namespace velmora
