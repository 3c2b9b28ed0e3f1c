// The top space's order rule.
#include "core/TopSpaceOrder.h"

#include <algorithm>
#include <optional>

namespace velmora::TopSpaceOrder {

// Decides from a bottom-to-top window list whether our windows need raising. mustRaise first asks
// raiseBelow for a shield and gives up if there is one, then finds a misplaced window in a single
// pass.
bool mustRaise(const std::vector<Entry> &bottomToTop)
{
    if (raiseBelow(bottomToTop))
        return false;
    std::optional<int> highestOursBelow; // the highest level of ours seen so far
    for (const Entry &e : bottomToTop) {
        if (e.ours) {
            // Levels 3 then 1 from the bottom up are out of order; equal levels are fine.
            if (highestOursBelow && e.level < *highestOursBelow)
                return true;
            highestOursBelow = highestOursBelow ? std::max(*highestOursBelow, e.level) : e.level;
        } else if (e.covers && highestOursBelow) {
            return true;
        }
    }
    return false;
}

std::optional<size_t> raiseBelow(const std::vector<Entry> &bottomToTop)
{
    // The search runs from the bottom, so the first hit is the lowest shield.
    const auto shield = std::find_if(bottomToTop.begin(), bottomToTop.end(), [](const Entry &e) { return e.shields; });
    if (shield == bottomToTop.end())
        return std::nullopt;
    return size_t(shield - bottomToTop.begin());
}

} // namespace velmora::TopSpaceOrder
