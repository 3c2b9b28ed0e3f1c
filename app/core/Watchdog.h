// The watchdog's rule, once a second: restart the hover timer when its heartbeat has been quiet
// too long, and put the sensor back in place every five seconds. Decides only.
#pragma once
#include <cstdint>
#include <optional>

namespace velmora::Watchdog {

inline constexpr double firstDelay = 2.0;  // seconds after launch
inline constexpr double interval = 1.0;
inline constexpr double quietLimit = 1.5;  // heartbeat silence that counts as a stalled timer

struct Decision {
    std::optional<double> restartAfterQuiet; // log these quiet seconds and restart the timer
    bool placeSensor = false;
};

// `noTimer`: the hover timer is off on purpose (VELMORA_TEST_NOTIMER), so silence is expected.
// `wholeSeconds`: the clock's seconds, truncated; the sensor is put back on each multiple of five.
Decision tick(double now, double lastHoverCheck, bool noTimer, std::int64_t wholeSeconds);

} // namespace velmora::Watchdog
