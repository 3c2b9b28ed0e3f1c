// Statistics sampling over a SystemProbe; a failed reading gives 0 and keeps the baseline.
#include "platform/SystemStats.h"

namespace velmora {

// Every figure comes from a fresh probe call, and the processor baseline is the one state kept
// between calls, so cpu() and sample() share it and a call to either shortens the interval the
// other measures next.
SystemStats::SystemStats(std::unique_ptr<SystemProbe> probe)
    : probe_(std::move(probe))
{
}

double SystemStats::cpu()
{
    const std::optional<CPUTicks> now = probe_->cpuTicks();
    if (!now)
        return 0;
    const double result = cpuPercent(lastCPUTicks_, *now);
    // Replaced only after a good reading: the call after a failed one covers the whole time since
    // the last good sample.
    lastCPUTicks_ = now;
    return result;
}

double SystemStats::ram()
{
    const std::optional<MemoryInfo> mem = probe_->memory();
    return mem ? ramPercent(mem->totalBytes, mem->availableBytes) : 0;
}

DiskReading SystemStats::disk()
{
    const std::optional<VolumeSpace> space = probe_->volume(QStringLiteral("/"));
    return space ? diskReading(space->totalBytes, space->availableBytes) : DiskReading{};
}

SystemSnapshot SystemStats::sample()
{
    SystemSnapshot s;
    s.cpuPercent = cpu();
    s.ramPercent = ram();
    const DiskReading d = disk();
    s.diskPercent = d.percent;
    s.diskUsedGB = d.usedGB;
    s.diskTotalGB = d.totalGB;
    return s;
}

} // namespace velmora
