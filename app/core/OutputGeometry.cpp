// The output's logical area.
#include "core/OutputGeometry.h"

#include <algorithm>

namespace velmora {

QRect outputLogicalArea(const OutputFacts &facts)
{
    if (facts.xdgLogical && facts.xdgLogical->isValid())
        return *facts.xdgLogical;
    const bool quarterTurn = facts.transform % 2 == 1; // 90 and 270 degrees, flipped or not
    const QSize shown = quarterTurn ? facts.mode.transposed() : facts.mode;
    return QRect(facts.position, shown / std::max(1, facts.scale));
}

} // namespace velmora
