// pidfd_open through syscall(): glibc before 2.36 has no wrapper for it.
#include "linux/ParentWatch.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace quillfeed {

ParentWatch::ParentWatch(pid_t parent)
{
    fd_ = int(::syscall(SYS_pidfd_open, parent, 0)); // -1 with ENOSYS on kernels before 5.3
}

ParentWatch::~ParentWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace quillfeed
