// The host's figures on Linux: /proc/stat ticks, /proc/meminfo and statvfs. Blocking file reads:
// only ever called on the statistics queue.
#include "platform/SystemProbe.h"

#include <QFile>
#include <sys/statvfs.h>

namespace velmora {

namespace {

QByteArray readProcFile(const char *path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll(); // /proc files report size 0: read until the end
}

class ProcSystemProbe : public SystemProbe {
public:
    std::optional<CPUTicks> cpuTicks() override { return parseProcStat(readProcFile("/proc/stat")); }
    std::optional<MemoryInfo> memory() override { return parseMemInfo(readProcFile("/proc/meminfo")); }
    std::optional<VolumeSpace> volume(const QString &path) override
    {
        struct statvfs st {};
        if (statvfs(QFile::encodeName(path).constData(), &st) != 0)
            return std::nullopt;
        const double unit = double(st.f_frsize ? st.f_frsize : st.f_bsize);
        return VolumeSpace{double(st.f_blocks) * unit, double(st.f_bavail) * unit};
    }
};

} // namespace

std::unique_ptr<SystemProbe> SystemProbe::host()
{
    return std::make_unique<ProcSystemProbe>();
}

} // namespace velmora
