// Statistics refresh: one sample at a time, results dropped once the right side changed.
#include "controller/StatsRefresher.h"

#include "base/MainThread.h"
#include "base/Weak.h"
#include "core/Settings.h"

namespace velmora {

StatsRefresher::StatsRefresher(const Settings &settings, std::shared_ptr<SystemStats> stats, SerialQueue &queue)
    : settings_(settings), stats_(std::move(stats)), queue_(queue)
{
}

bool StatsRefresher::showsStats() const { return settings_.value(Settings::rightSide) == QLatin1String("stats"); }

void StatsRefresher::takeBaseline()
{
    queue_.async([weakStats = std::weak_ptr<SystemStats>(stats_)] {
        if (auto stats = weakStats.lock())
            stats->cpu();
    });
}

void StatsRefresher::refreshStats()
{
    if (!showsStats())
        return;
    if (statsBusy_)
        return; // a sample is still being taken: drop this request rather than queue it
    statsBusy_ = true;
    auto deliver = weakly(this, [this](const SystemSnapshot &snapshot) {
        statsBusy_ = false;
        if (showsStats())
            emit snapshotTaken(snapshot);
    });
    queue_.async([weakStats = std::weak_ptr<SystemStats>(stats_), deliver]() mutable {
        auto stats = weakStats.lock();
        if (!stats)
            return;
        const SystemSnapshot snapshot = stats->sample();
        runOnMain([deliver, snapshot]() mutable { deliver(snapshot); });
    });
}

} // namespace velmora
