// Which pixels of each shared-memory buffer must be rewritten before it is shown again, and which
// the compositor must be told changed, when frames alternate between a few buffers. Decides only.
#pragma once
#include <QRect>
#include <QRegion>
#include <vector>

namespace velmora {

class BufferRefresh {
public:
    explicit BufferRefresh(int buffers = 2);

    // Every buffer is new (first frame, or reallocated at a new size `whole`): each must be
    // written in full, and the compositor told that all of it changed.
    void reset(const QRect &whole);

    struct Plan {
        QRegion copy;   // the part of the frame to copy into the buffer
        QRegion damage; // the part the compositor must redraw
    };
    // The next frame, which differs from the previous one in `changed`, goes into buffer `index`.
    Plan write(int index, const QRegion &changed);
    // The next frame, which differs from the previous one in `changed`, is not shown (no buffer
    // was free): the next write carries its change too.
    void skip(const QRegion &changed);

private:
    QRect whole_;
    std::vector<QRegion> stale_; // per buffer: where it differs from the latest frame
    QRegion unsent_;             // changes the compositor has not been told of yet
};

} // namespace velmora
