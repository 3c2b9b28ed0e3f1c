// The surface's size bookkeeping.
#include "core/SurfaceSizing.h"

#include <algorithm>

namespace velmora {

namespace {
constexpr std::size_t remembered = 64; // asked sizes kept for a compositor that leaves some unanswered
} // namespace

bool SurfaceSizing::ask(QSize size, bool drawAtOnce)
{
    if (asked_.empty() || asked_.back() != size)
        asked_.push_back(size);
    if (asked_.size() > remembered)
        asked_.pop_front();
    if (!drawAtOnce) {
        drawSize_ = QSize(); // not shown yet: wait for the compositor's word
        return false;
    }
    const bool news = size != drawSize_;
    drawSize_ = size;
    return news;
}

SurfaceSizing::Answer SurfaceSizing::answer(QSize size)
{
    // Answers come in the order the sizes went out: this one answers the first asked size equal
    // to it from the last answered on, and everything asked before that is answered too.
    const auto found = std::find(asked_.begin(), asked_.end(), size);
    if (found != asked_.end()) {
        asked_.erase(asked_.begin(), found);
        if (asked_.size() > 1)
            return Answer::late; // the newest is still on its way
    } else {
        asked_.assign(1, size); // the compositor's own size
    }
    const bool news = size != drawSize_;
    drawSize_ = size;
    return news ? Answer::resized : Answer::same;
}

} // namespace velmora
