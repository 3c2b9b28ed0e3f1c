// The coalescing rule for pushed changes: frame spacing, reads under way, command holds.
#include "core/PushCoalescer.h"

#include <algorithm>

namespace velmora {

void PushCoalescer::pushed()
{
    ++pushes_;
}

void PushCoalescer::commandSent(double now, double settle)
{
    holdUntil_ = std::max(holdUntil_, now + settle);
}

std::vector<PushCoalescer::Running> PushCoalescer::runningAt(double now) const
{
    std::vector<Running> live;
    for (const Running &r : running_)
        if (now - r.startedAt < mergeBound)
            live.push_back(r);
    return live;
}

int PushCoalescer::mergeStarted(double now)
{
    running_ = runningAt(now);
    if (running_.empty())
        covered_ = pushes_;
    lastStart_ = now;
    running_.push_back({nextTicket_, now});
    return nextTicket_++;
}

void PushCoalescer::mergeFinished(int ticket)
{
    std::erase_if(running_, [ticket](const Running &r) { return r.ticket == ticket; });
}

std::optional<double> PushCoalescer::nextMerge(double now) const
{
    if (pushes_ == covered_)
        return std::nullopt;
    double at = std::max(lastStart_, holdUntil_) + frame;
    // A merge under way answers first, or is given up on at its bound.
    for (const Running &r : runningAt(now))
        at = std::max(at, r.startedAt + mergeBound);
    return at;
}

} // namespace velmora
