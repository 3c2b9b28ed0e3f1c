// The doubling wait between download attempts.
#include "logic/RetryDelay.h"

#include <algorithm>

namespace quillfeed {

double retryDelay(int failures)
{
    constexpr double first = 5, longest = 300;
    double delay = first;
    for (int i = 1; i < failures && delay < longest; ++i)
        delay *= 2;
    return std::min(delay, longest);
}

} // namespace quillfeed
