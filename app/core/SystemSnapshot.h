// The figures of one statistics sample and the pure arithmetic behind them (tick deltas, shares,
// rounding, the disk detail text). Reads nothing itself: the platform layer supplies the counters.
#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace velmora {

struct SystemSnapshot {
    double cpuPercent = 0;
    double ramPercent = 0;
    double diskPercent = 0;
    double diskUsedGB = 0;  // units of 10^9 bytes
    double diskTotalGB = 0;
};

// Processor tick counters summed over all processors.
struct CPUTicks {
    quint64 user = 0;
    quint64 system = 0;
    quint64 idle = 0;
    quint64 nice = 0;
};

struct DiskReading {
    double percent = 0;
    double usedGB = 0;
    double totalGB = 0;
};

// Share of non-idle ticks between two samples, 0 to 100. No previous sample gives 0; so does a
// counter that went backwards (wrapped or reset): that sample only becomes the new baseline.
double cpuPercent(const std::optional<CPUTicks> &previous, const CPUTicks &now);

// Used share of memory, 0 to 100; 0 when the total is unknown.
double ramPercent(double totalBytes, double availableBytes);

// Used share and sizes of a volume; all zero when the total is missing or not positive.
DiskReading diskReading(double totalBytes, double availableBytes);

// "44%": the percentage rounded half away from zero; a non-finite value shows as "0%".
QString percentText(double percent);

// A percentage as a bar fraction in [0, 1]; non-finite values give 0.
double barFraction(double percent);

// "(412/994G)": the whole parts of the used and total sizes; non-finite or negative sizes count as 0.
QString diskDetailText(double usedGB, double totalGB);

// The aggregate "cpu" line of /proc/stat; nothing when it is missing or malformed.
std::optional<CPUTicks> parseProcStat(const QByteArray &text);

struct MemoryInfo {
    double totalBytes = 0;
    double availableBytes = 0;
};

// MemTotal and MemAvailable of /proc/meminfo (given in kB); nothing when either is missing.
std::optional<MemoryInfo> parseMemInfo(const QByteArray &text);

} // namespace velmora
