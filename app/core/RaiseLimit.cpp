// The raise limit.
#include "core/RaiseLimit.h"

#include <algorithm>
#include <iterator>

namespace velmora {

RaiseLimit::Answer RaiseLimit::ask(const std::vector<std::uint32_t> &restacked, double now)
{
    std::vector<std::uint32_t> against = restacked; // a window restacked twice in one batch counts once
    std::sort(against.begin(), against.end());
    against.erase(std::unique(against.begin(), against.end()), against.end());
    // Raises a second old or older no longer count; a window without any is forgotten.
    for (auto it = raises_.begin(); it != raises_.end();) {
        std::erase_if(it->second, [now](double at) { return now - at >= 1.0; });
        it = it->second.empty() ? raises_.erase(it) : std::next(it);
    }
    const auto count = [this](std::uint32_t w) {
        const auto it = raises_.find(w);
        return it == raises_.end() ? 0 : int(it->second.size());
    };
    Answer answer;
    answer.raise = against.empty() ||
                   std::any_of(against.begin(), against.end(), [&](std::uint32_t w) { return count(w) < perSecond; });
    if (answer.raise) {
        for (const std::uint32_t w : against)
            raises_[w].push_back(now);
        return answer;
    }
    for (const std::uint32_t w : against)
        if (named_.insert(w).second)
            answer.leftAbove.push_back(w);
    return answer;
}

} // namespace velmora
