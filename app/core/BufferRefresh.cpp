// The buffers' refresh bookkeeping.
#include "core/BufferRefresh.h"

namespace velmora {

// Records where each buffer lags behind the latest frame and what the compositor has not heard of;
// reset() must come first, because changes are clipped to whole_, which starts empty.
BufferRefresh::BufferRefresh(int buffers) : stale_(std::size_t(buffers)) {}

void BufferRefresh::reset(const QRect &whole)
{
    whole_ = whole;
    for (QRegion &stale : stale_)
        stale = whole;
    unsent_ = whole;
}

BufferRefresh::Plan BufferRefresh::write(int index, const QRegion &changed)
{
    const QRegion change = changed.intersected(whole_);
    // With two buffers, the one written in frame 1 misses frame 2's change, so frame 3 copies both
    // changes into it.
    Plan plan{(stale_[std::size_t(index)] + change).intersected(whole_), (unsent_ + change).intersected(whole_)};
    for (QRegion &stale : stale_)
        stale += change;
    // Cleared after the loop, which marked this buffer too.
    stale_[std::size_t(index)] = QRegion();
    unsent_ = QRegion();
    return plan;
}

void BufferRefresh::skip(const QRegion &changed)
{
    const QRegion change = changed.intersected(whole_);
    for (QRegion &stale : stale_)
        stale += change;
    unsent_ += change;
}

} // namespace velmora
