// A memfd shared with the compositor through a wl_shm pool of one buffer.
#include "platform/wayland/ShmBuffer.h"

#include <QImage>
#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace velmora::wayland {

namespace {
const wl_buffer_listener bufferListener{.release = [](void *data, wl_buffer *) { *static_cast<bool *>(data) = false; }};
} // namespace

SharedMemory sharedMemory(const char *name, std::size_t bytes)
{
    const int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd < 0)
        return {};
    void *mapped = MAP_FAILED;
    if (ftruncate(fd, off_t(bytes)) == 0)
        mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
        close(fd);
        return {};
    }
    return {fd, static_cast<uchar *>(mapped)};
}

ShmBuffer::ShmBuffer(wl_shm *shm, QSize pixels) : size_(pixels), stride_(pixels.width() * 4)
{
    bytes_ = std::size_t(stride_) * std::size_t(pixels.height());
    if (!shm || pixels.isEmpty())
        return;
    const SharedMemory memory = sharedMemory("velmora-surface", bytes_);
    if (memory.fd < 0)
        return;
    pixels_ = memory.pixels;
    {
        const Owned<wl_shm_pool> pool(wl_shm_create_pool(shm, memory.fd, int32_t(bytes_)));
        buffer_.reset(wl_shm_pool_create_buffer(pool.get(), 0, pixels.width(), pixels.height(), stride_, WL_SHM_FORMAT_ARGB8888));
        wl_buffer_add_listener(buffer_.get(), &bufferListener, &busy_);
    } // the pool goes; the buffer keeps the memory shared
    close(memory.fd);
}

ShmBuffer::~ShmBuffer()
{
    // The compositor holds its own mapping of a buffer it still shows.
    buffer_.reset();
    if (pixels_)
        munmap(pixels_, bytes_);
}

void ShmBuffer::copy(const QImage &frame, const QRegion &region)
{
    for (const QRect &rect : region) {
        const QRect r = rect.intersected(QRect(QPoint(), size_));
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(pixels_ + y * stride_ + r.left() * 4, frame.constScanLine(y) + r.left() * 4, std::size_t(r.width()) * 4);
    }
}

void ShmBuffer::copy(const QImage &frame)
{
    const int rows = std::min(frame.height(), size_.height());
    const std::size_t bytes = std::size_t(std::min(frame.width(), size_.width())) * 4;
    for (int y = 0; y < rows; ++y)
        std::memcpy(pixels_ + y * stride_, frame.constScanLine(y), bytes);
}

} // namespace velmora::wayland
