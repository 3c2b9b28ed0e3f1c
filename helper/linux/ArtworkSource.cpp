// File reads, data URLs and downloads behind one per-address cache.
#include "linux/ArtworkSource.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "logic/ArtHash.h"
#include "logic/ArtUrl.h"
#include "logic/RetryDelay.h"

namespace quillfeed {

namespace {
// Only regular files within the cap: a FIFO or a device could block or never end.
std::string readFile(const std::string &path)
{
    // Opening a FIFO that has no writer would block here, before fstat can refuse it; O_NONBLOCK
    // makes the open return at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return {};
    std::string out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::size_t(st.st_size) <= kMaxArtworkBytes) {
        out.resize(std::size_t(st.st_size));
        std::size_t got = 0;
        while (got < out.size()) {
            const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        // A file that shrank after fstat, or whose read failed midway, gives just the bytes that
        // were read, without a tail of zeros.
        out.resize(got);
    }
    ::close(fd);
    return out;
}
} // namespace

ArtworkSource::ArtworkSource(Clock now) : now_(std::move(now)) {}

double ArtworkSource::steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Bytes and hash change together here, so a caller never gets one picture with another's hash.
void ArtworkSource::settle(std::string bytes)
{
    bytes_ = std::move(bytes);
    hash_ = artHash(bytes_);
}

ArtworkSource::Artwork ArtworkSource::artwork(const std::string &url)
{
    const ArtUrlKind kind = artUrlKind(url);
    if (kind == ArtUrlKind::file) {
        const auto path = filePathOfUrl(url);
        struct stat st {};
        FileStamp stamp;
        // If stat fails the stamp stays at its default, so the empty result is kept until a later
        // stat succeeds and changes the stamp.
        if (path && ::stat(path->c_str(), &st) == 0)
            stamp = {st.st_dev, st.st_ino, (unsigned long long)st.st_size,
                     (long long)st.st_mtim.tv_sec * 1'000'000'000 + st.st_mtim.tv_nsec};
        // A player may rewrite its cover under the same path; the changed size, inode or
        // modification time then forces a new read.
        if (!(settled_ && url == url_ && stamp == stamp_)) {
            url_ = url;
            stamp_ = stamp;
            settled_ = true;
            settle(path ? readFile(*path) : std::string());
        }
        return {bytes_, hash_};
    }
    if (settled_ && url == url_)
        return {bytes_, hash_};
    // The old picture is dropped at once, so a slow download shows no cover rather than the
    // previous track's. Clearing the failures and retry time lets the new address start without
    // the old one's wait.
    if (url != url_) {
        url_ = url;
        stamp_ = {};
        failures_ = 0;
        retryAt_ = 0;
        settled_ = false;
        settle({});
    }
    if (kind == ArtUrlKind::http) {
        if (now_() < retryAt_)
            return {bytes_, hash_};
        // Without a value nothing is settled, and the next call asks again.
        auto downloaded = http_.bytes(url);
        if (downloaded && downloaded->empty()) { // a time-out, an error status, a reset: not final
            retryAt_ = now_() + retryDelay(++failures_);
            http_.forget();
        } else if (downloaded) {
            settled_ = true;
            settle(std::move(*downloaded));
        }
    } else {
        settled_ = true;
        // A data address that cannot be decoded settles as empty and is not tried again while the
        // address stays the same.
        settle(kind == ArtUrlKind::data ? dataUrlBytes(url).value_or(std::string()) : std::string());
    }
    return {bytes_, hash_};
}

} // namespace quillfeed
