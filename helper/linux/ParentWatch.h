// The stream's parent as a descriptor that becomes readable when the parent ends (a pidfd), so the
// stream can sleep while nothing plays and still end at once after the application quits. Where
// the system offers none, fd() is -1 and the stream looks at its parent once a second instead.
#pragma once
#include <sys/types.h>

namespace quillfeed {

class ParentWatch {
public:
    explicit ParentWatch(pid_t parent);
    ~ParentWatch();
    ParentWatch(const ParentWatch &) = delete;
    ParentWatch &operator=(const ParentWatch &) = delete;

    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

} // namespace quillfeed
