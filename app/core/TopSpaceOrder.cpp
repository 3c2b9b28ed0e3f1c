// The top space's order rule.
#include "core/TopSpaceOrder.h"

#include <algorithm>
#include <optional>

namespace velmora::TopSpaceOrder {

bool mustRaise(const std::vector<Entry> &bottomToTop)
{
    std::optional<int> highestOursBelow; // the highest level of ours seen so far
    for (const Entry &e : bottomToTop) {
        if (e.ours) {
            if (highestOursBelow && e.level < *highestOursBelow)
                return true;
            highestOursBelow = highestOursBelow ? std::max(*highestOursBelow, e.level) : e.level;
        } else if (e.covers && highestOursBelow) {
            return true;
        }
    }
    return false;
}

} // namespace velmora::TopSpaceOrder
