// One memfd, one pool, and buffers made from it at an offset.
#include "platform/wayland/ShmStrip.h"

#include <QImage>
#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "platform/wayland/ShmBuffer.h"

namespace velmora::wayland {

ShmStrip::ShmStrip(wl_shm *shm, const QImage &strip, int windowWidth) : size_(strip.size()), windowWidth_(windowWidth)
{
    // The compositor checks a buffer's whole rows against the pool, the last one too, so the
    // pool reaches one last column's offset past the strip.
    bytes_ = std::size_t(size_.width()) * 4 * std::size_t(size_.height()) + std::size_t(std::max(0, size_.width() - windowWidth)) * 4;
    if (!shm || strip.isNull() || windowWidth < 1 || windowWidth > size_.width()
        || strip.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const SharedMemory memory = sharedMemory("velmora-strip", bytes_);
    if (memory.fd < 0)
        return;
    for (int y = 0; y < size_.height(); ++y)
        std::memcpy(memory.pixels + std::size_t(y) * size_.width() * 4, strip.constScanLine(y), std::size_t(size_.width()) * 4);
    munmap(memory.pixels, bytes_); // the compositor maps the pool itself; we never write it again
    pool_.reset(wl_shm_create_pool(shm, memory.fd, int32_t(bytes_)));
    close(memory.fd);
}

ShmStrip::~ShmStrip() = default;

Owned<wl_buffer> ShmStrip::at(int column) const
{
    column = std::clamp(column, 0, lastColumn());
    return Owned<wl_buffer>(wl_shm_pool_create_buffer(pool_.get(), int32_t(column) * 4, windowWidth_, size_.height(),
                                                      size_.width() * 4, WL_SHM_FORMAT_ARGB8888));
}

} // namespace velmora::wayland
