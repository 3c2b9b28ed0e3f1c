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

bool mayAct(double now, double lastHeartbeat, bool noTimer, std::int64_t wholeSeconds)
{
    const Decision d = tick(now, lastHeartbeat, noTimer, wholeSeconds);
    return d.restartAfterQuiet || d.placeSensor || (wholeSeconds + 1) % 5 == 0;
}

} // namespace velmora::Watchdog
