// POSIX reads: the path's type is looked at before anything is opened (opening a serial port
// resets many boards, O_NONBLOCK or not), then the opened file's own type, identity and size
// decide, so a file swapped between the look and the open is not read.
#include "platform/RegularFile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return std::nullopt;
    // stat, not open: a device or a FIFO (or a link to one) is refused unopened. A link to a
    // regular file is followed, as the open below follows it.
    struct stat named {};
    if (::stat(native.constData(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_size > maxBytes)
        return std::nullopt;
    // O_NONBLOCK still: a FIFO swapped in after the look would block the open itself.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == named.st_dev && st.st_ino == named.st_ino
        && st.st_size <= maxBytes) {
        QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
        qsizetype got = 0;
        bool failed = false;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                failed = true;
            if (n <= 0)
                break;
            got += n;
        }
        if (!failed) {
            bytes.truncate(got); // a file that shrank while read gives what it had
            out = std::move(bytes);
        }
    }
    ::close(fd);
    return out;
}

} // namespace velmora
