// Waiting in tests without blocking Qt: spins the event loop until a condition holds.
#pragma once
#include <functional>

namespace velmora::test {

// Processes events until `done()` is true or `timeoutMs` passes; returns `done()`.
bool spinUntil(const std::function<bool()> &done, int timeoutMs = 5000);

// Processes events for `ms` milliseconds.
void spinFor(int ms);

} // namespace velmora::test
