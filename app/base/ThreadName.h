// Names the calling thread, as `ps -L`, `top -H`, /proc/PID/task/*/comm and bench/idle_cpu.sh
// show it. The system keeps 15 bytes of a name: longer names are cut there.
#pragma once

namespace velmora {

void nameThisThread(const char *name);

} // namespace velmora
