#include "ProcessLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace tolm {

ProcessLock ProcessLock::take(const std::string& path)
{
    ProcessLock lock;
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644));
    if (!fd.isOpen()) {
        lock.m_error = errno;
        return lock;
    }
    int rc;
    do
        rc = ::flock(fd.get(), LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0)
        lock.m_fd = std::move(fd);
    return lock;
}

} // namespace tolm
