// The statistics sampler: keeps the previous processor sample and turns probe readings into
// percentages. Touched only from the "velmora.stats" queue after launch; never from two threads.
#pragma once
#include <memory>
#include <optional>

#include "core/SystemSnapshot.h"
#include "platform/SystemProbe.h"

namespace velmora {

class SystemStats {
public:
    explicit SystemStats(std::unique_ptr<SystemProbe> probe = SystemProbe::host());

    // Share of non-idle ticks since the previous call; the first call only sets the baseline (0).
    double cpu();
    double ram();
    DiskReading disk();
    // cpu(), ram() and disk() of "/" as one snapshot.
    SystemSnapshot sample();

    const std::optional<CPUTicks> &lastCPUTicks() const { return lastCPUTicks_; }

private:
    std::unique_ptr<SystemProbe> probe_;
    std::optional<CPUTicks> lastCPUTicks_;
};

} // namespace velmora
