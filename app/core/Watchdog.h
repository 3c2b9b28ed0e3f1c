// The watchdog's rule, once a second: restart the hover timer when its heartbeat has been quiet
// too long, and put the sensor back in place every five seconds. Decides only; and decides, on
// the watchdog's own thread, whether a beat is worth waking the main thread for.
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

// Whether the main thread's tick, a moment later, may act, judged on the watchdog's own thread
// from the hover ticker's heartbeat (never later than the main thread's last hover check): a
// quiet heartbeat, or a multiple of five reached now or within `mainDelay` (the main thread's
// clock may read it already). False lets a healthy beat between the fives pass without waking
// anyone.
inline constexpr double mainDelay = 0.1; // the beat's leeway
bool mayAct(double now, double lastHeartbeat, bool noTimer);

} // namespace velmora::Watchdog
