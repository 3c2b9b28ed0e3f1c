// Runs a handler on the main thread each time the process receives SIGUSR1, instead of the
// signal's default action (ending the process). The handler never runs inside the signal.
#pragma once
#include <functional>

namespace velmora::SignalDump {

// Installs the handler (once per process; a later call replaces the handler).
void install(std::function<void()> handler);

} // namespace velmora::SignalDump
