// The output choice.
#include "core/OutputChoice.h"

namespace velmora {

std::optional<uint32_t> outputForFrame(const QRect &frame, const std::vector<OutputArea> &outputs)
{
    if (outputs.empty())
        return std::nullopt;
    // A frame at x 100 and 480 wide is looked up at x 340. The first output in the list wins where
    // areas overlap.
    const QPoint topMiddle(frame.x() + frame.width() / 2, frame.y());
    for (const OutputArea &o : outputs)
        if (o.logical.contains(topMiddle))
            return o.id;
    const OutputArea *best = &outputs.front();
    qint64 bestArea = 0;
    for (const OutputArea &o : outputs) {
        const QRect common = o.logical.intersected(frame);
        const qint64 area = qint64(common.width()) * common.height();
        // Strictly greater, so a tie keeps the earlier output and a frame that overlaps none keeps
        // the first.
        if (area > bestArea) {
            best = &o;
            bestArea = area;
        }
    }
    return best->id;
}

} // namespace velmora
