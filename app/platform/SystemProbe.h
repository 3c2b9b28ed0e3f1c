// Where the host's processor, memory and disk figures come from. The Linux file reads /proc and
// statvfs; tests hand SystemStats a fake. Calls block on files: never call them on the main thread.
#pragma once
#include <QString>
#include <memory>
#include <optional>

#include "core/SystemSnapshot.h"

namespace velmora {

struct VolumeSpace {
    double totalBytes = 0;
    double availableBytes = 0; // what an ordinary user may still write
};

class SystemProbe {
public:
    virtual ~SystemProbe() = default;
    virtual std::optional<CPUTicks> cpuTicks() = 0;
    virtual std::optional<MemoryInfo> memory() = 0;
    virtual std::optional<VolumeSpace> volume(const QString &path) = 0;

    // The probe of this machine.
    static std::unique_ptr<SystemProbe> host();
};

} // namespace velmora
