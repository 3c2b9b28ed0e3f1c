// A strip of pixels shared with the compositor once, through which a buffer of a fixed width can
// be had at any of its columns: each is a view into the same memory (its rows the strip's, its
// first pixel the column's), so a picture that only slides along the strip is shown with no
// pixel copied. ARGB32 premultiplied, as ShmBuffer.
#pragma once
#include <QSize>
#include <cstddef>

#include "platform/wayland/Owned.h"

class QImage;

namespace velmora::wayland {

class ShmStrip {
public:
    // Holds a copy of `strip`; windows onto it are `windowWidth` pixels wide. Invalid
    // (isValid() false) when the memory could not be had.
    ShmStrip(wl_shm *shm, const QImage &strip, int windowWidth);
    ~ShmStrip();
    ShmStrip(const ShmStrip &) = delete;
    ShmStrip &operator=(const ShmStrip &) = delete;

    bool isValid() const { return pool_ != nullptr; }
    int lastColumn() const { return size_.width() - windowWidth_; }
    // A new buffer showing the strip from `column` (0 to lastColumn()) on. Its contents never
    // change, so it may be destroyed as soon as it was attached and committed.
    Owned<wl_buffer> at(int column) const;

private:
    QSize size_;
    int windowWidth_;
    std::size_t bytes_ = 0;
    Owned<wl_shm_pool> pool_;
};

} // namespace velmora::wayland
