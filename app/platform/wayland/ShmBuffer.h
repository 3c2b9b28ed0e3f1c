// One shared-memory pixel buffer the compositor reads a layer surface's picture from: ARGB32
// premultiplied (Qt's layout, wl_shm's ARGB8888), busy from attach until the compositor releases it.
#pragma once
#include <QRegion>
#include <QSize>
#include <cstddef>

#include "platform/wayland/Owned.h"

class QImage;

namespace velmora::wayland {

// Fresh shared memory of `bytes` to hand the compositor: its file (close it once the pool is made)
// and a read-write mapping of it. fd -1 and no mapping when it could not be had.
struct SharedMemory {
    int fd = -1;
    uchar *pixels = nullptr;
};
SharedMemory sharedMemory(const char *name, std::size_t bytes);

class ShmBuffer {
public:
    // An invalid buffer (isValid() false) when the memory could not be had.
    ShmBuffer(wl_shm *shm, QSize pixels);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer &) = delete;
    ShmBuffer &operator=(const ShmBuffer &) = delete;

    bool isValid() const { return buffer_ != nullptr; }
    QSize size() const { return size_; }
    wl_buffer *buffer() const { return buffer_.get(); }

    // Copies `region` of `frame` (same size, ARGB32 premultiplied) into the buffer.
    void copy(const QImage &frame, const QRegion &region);
    void copy(const QImage &frame); // all of it

    bool isBusy() const { return busy_; }
    void markAttached() { busy_ = true; }

private:
    QSize size_;
    int stride_ = 0;
    uchar *pixels_ = nullptr;
    std::size_t bytes_ = 0;
    Owned<wl_buffer> buffer_;
    bool busy_ = false;
};

} // namespace velmora::wayland
