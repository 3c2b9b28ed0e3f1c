// Statistics refresh: one sample at a time, results dropped once the right side changed.
#include "controller/StatsRefresher.h"

#include "base/MainThread.h"
#include "base/Weak.h"
#include "core/Prefs.h"

namespace velmora {

StatsRefresher::StatsRefresher(std::shared_ptr<SystemStats> stats, SerialQueue &queue)
    : stats_(std::move(stats)), queue_(queue)
{
}

void StatsRefresher::takeBaseline()
{
    queue_.async([weakStats = std::weak_ptr<SystemStats>(stats_)] {
        if (auto stats = weakStats.lock())
            stats->cpu();
    });
}

void StatsRefresher::refreshStats()
{
    if (Prefs::rightSide() != QLatin1String("stats"))
        return;
    if (statsBusy_)
        return; // a sample is still being taken: drop this request rather than queue it
    statsBusy_ = true;
    auto deliver = weakly(this, [this](const SystemSnapshot &snapshot) {
        statsBusy_ = false;
        if (Prefs::rightSide() == QLatin1String("stats") && onSnapshot)
            onSnapshot(snapshot);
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
