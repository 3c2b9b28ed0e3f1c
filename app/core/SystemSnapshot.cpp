// Statistics arithmetic: tick deltas with wrap-around, shares, rounding and text.
#include "core/SystemSnapshot.h"

#include <QList>
#include <algorithm>
#include <cmath>

namespace velmora {

// Turns raw counters and byte sizes into percentages and short texts. The two parsers produce the
// CPUTicks and MemoryInfo values that cpuPercent and ramPercent take as numbers, and the text and
// bar functions accept the resulting shares. No state is kept, so the caller must hold the
// previous CPU sample. Missing or unusable input to the arithmetic gives zeros, while the parsers
// return nothing.
double cpuPercent(const std::optional<CPUTicks> &previous, const CPUTicks &now)
{
    if (!previous)
        return 0;
    const CPUTicks &p = *previous;
    // The counters are unsigned, so subtracting a larger earlier value would give a huge delta.
    if (now.user < p.user || now.system < p.system || now.idle < p.idle || now.nice < p.nice)
        return 0; // wrapped or reset counters: this sample is only the new baseline
    // Subtracting before converting to double keeps small deltas exact. Deltas of user 30, system
    // 10, nice 0 and idle 60 give 40 busy of 100, so 40%.
    const double busy = double(now.user - p.user) + double(now.system - p.system) + double(now.nice - p.nice);
    const double total = busy + double(now.idle - p.idle);
    // Two samples with identical counters would otherwise divide zero by zero.
    if (total <= 0)
        return 0;
    return std::min(busy / total * 100.0, 100.0);
}

double ramPercent(double totalBytes, double availableBytes)
{
    // Written as a negated comparison so that a NaN total is rejected too.
    if (!(totalBytes > 0) || !std::isfinite(totalBytes) || !std::isfinite(availableBytes))
        return 0;
    const double used = totalBytes - std::clamp(availableBytes, 0.0, totalBytes);
    return std::min(used / totalBytes * 100.0, 100.0);
}

DiskReading diskReading(double totalBytes, double availableBytes)
{
    if (!(totalBytes > 0) || !std::isfinite(totalBytes))
        return {};
    // A non-finite free size counts as 0 free, which shows the volume as full.
    const double available = std::isfinite(availableBytes) ? std::max(availableBytes, 0.0) : 0.0;
    const double used = totalBytes - available;
    return {std::min(used / totalBytes * 100.0, 100.0), used / 1e9, totalBytes / 1e9};
}

QString percentText(double percent)
{
    if (!std::isfinite(percent))
        return QStringLiteral("0%");
    // The clamp comes before the cast because converting a double beyond the qint64 range is
    // undefined. 44.5 becomes "45%".
    return QString::number(qint64(std::round(std::clamp(percent, -1e12, 1e12)))) + QLatin1Char('%');
}

double barFraction(double percent)
{
    if (!std::isfinite(percent))
        return 0;
    return std::clamp(percent / 100.0, 0.0, 1.0);
}

static qint64 wholePart(double value)
{
    if (!std::isfinite(value) || value < 0)
        return 0;
    // Truncates instead of rounding, so 412.9 shows as 412; the cap keeps the cast in range.
    return qint64(std::trunc(std::min(value, 1e15)));
}

QString diskDetailText(double usedGB, double totalGB)
{
    return QStringLiteral("(%1/%2G)").arg(wholePart(usedGB)).arg(wholePart(totalGB));
}

std::optional<CPUTicks> parseProcStat(const QByteArray &text)
{
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // The exact match skips the per-processor lines such as "cpu0".
        if (fields.isEmpty() || fields[0] != "cpu")
            continue;
        // The label and four counters are needed; later columns are ignored and count neither as
        // busy nor in the total.
        if (fields.size() < 5)
            return std::nullopt;
        quint64 v[4];
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            v[i] = fields[i + 1].toULongLong(&ok);
            if (!ok)
                return std::nullopt;
        }
        // Column order: user nice system idle ...
        return CPUTicks{v[0], v[2], v[3], v[1]};
    }
    return std::nullopt;
}

std::optional<MemoryInfo> parseMemInfo(const QByteArray &text)
{
    // Optionals tell a line that was not found from a value of 0.
    std::optional<double> total, available;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        bool ok = false;
        const double kb = fields[1].toDouble(&ok);
        // Lines without a number in second place are skipped and do not fail the whole parse.
        if (!ok)
            continue;
        if (fields[0] == "MemTotal:")
            total = kb * 1024;
        else if (fields[0] == "MemAvailable:")
            available = kb * 1024;
    }
    if (!total || !available)
        return std::nullopt;
    return MemoryInfo{*total, *available};
}

} // namespace velmora
