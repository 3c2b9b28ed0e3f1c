// How long to wait before downloading an address again after failures in a row: a server that
// is down for a while is not asked every pass, and one that comes back is asked again soon.
#pragma once

namespace quillfeed {

// Seconds after the `failures`-th failure in a row: 5, 10, 20, ... at most 300.
double retryDelay(int failures);

} // namespace quillfeed
