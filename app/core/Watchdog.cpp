// The watchdog's rule.
#include "core/Watchdog.h"

namespace velmora::Watchdog {

Decision tick(double now, double lastHoverCheck, bool noTimer, std::int64_t wholeSeconds)
{
    Decision d;
    const double quiet = now - lastHoverCheck;
    if (quiet > quietLimit && !noTimer)
        d.restartAfterQuiet = quiet;
    d.placeSensor = wholeSeconds % 5 == 0;
    return d;
}

bool mayAct(double now, double lastHeartbeat, bool noTimer)
{
    const Decision d = tick(now, lastHeartbeat, noTimer, std::int64_t(now));
    // At now = 9.95 the truncated second is 9, no multiple of five, but 9.95 + 0.1 truncates to
    // 10, so the beat still wakes the main thread.
    return d.restartAfterQuiet || d.placeSensor || std::int64_t(now + mainDelay) % 5 == 0;
}

} // namespace velmora::Watchdog
