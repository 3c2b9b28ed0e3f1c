// One memfd, one pool, and buffers made from it at an offset.
#include "platform/wayland/ShmStrip.h"

#include <QImage>
#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace velmora::wayland {

ShmStrip::ShmStrip(wl_shm *shm, const QImage &strip, int windowWidth) : size_(strip.size()), windowWidth_(windowWidth)
{
    // The compositor checks a buffer's whole rows against the pool, the last one too, so the
    // pool reaches one last column's offset past the strip.
    bytes_ = std::size_t(size_.width()) * 4 * std::size_t(size_.height()) + std::size_t(std::max(0, size_.width() - windowWidth)) * 4;
    if (!shm || strip.isNull() || windowWidth < 1 || windowWidth > size_.width()
        || strip.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const int fd = memfd_create("velmora-strip", MFD_CLOEXEC);
    if (fd < 0)
        return;
    void *mapped = MAP_FAILED;
    if (ftruncate(fd, off_t(bytes_)) == 0)
        mapped = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped != MAP_FAILED) {
        auto *pixels = static_cast<uchar *>(mapped);
        for (int y = 0; y < size_.height(); ++y)
            std::memcpy(pixels + std::size_t(y) * size_.width() * 4, strip.constScanLine(y), std::size_t(size_.width()) * 4);
        munmap(mapped, bytes_); // the compositor maps the pool itself; we never write it again
        pool_.reset(wl_shm_create_pool(shm, fd, int32_t(bytes_)));
    }
    close(fd);
}

ShmStrip::~ShmStrip() = default;

Owned<wl_buffer> ShmStrip::at(int column) const
{
    column = std::clamp(column, 0, lastColumn());
    return Owned<wl_buffer>(wl_shm_pool_create_buffer(pool_.get(), int32_t(column) * 4, windowWidth_, size_.height(),
                                                      size_.width() * 4, WL_SHM_FORMAT_ARGB8888));
}

} // namespace velmora::wayland
