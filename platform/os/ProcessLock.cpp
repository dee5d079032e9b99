/*
 * Wraps flock on a descriptor that stays open between tries. take() opens the file and makes the
 * first try through takeAgain(), which can be called again later on the same descriptor.
 */
#include "ProcessLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <utility>

namespace tolm {

ProcessLock ProcessLock::take(const std::string& path)
{
    ProcessLock lock;
    lock.m_fd.reset(
        ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644));
    if (!lock.m_fd.isOpen()) {
        lock.m_error = errno;
        return lock;
    }
    // If another process holds the lock, m_error stays 0, which tells this case from a failed
    // open.
    lock.takeAgain();
    return lock;
}

ProcessLock::ProcessLock(ProcessLock&& other) noexcept
    : m_fd(std::move(other.m_fd))
    , m_held(std::exchange(other.m_held, false))
    , m_error(other.m_error)
{ }

ProcessLock& ProcessLock::operator=(ProcessLock&& other) noexcept
{
    m_fd = std::move(other.m_fd);
    m_held = std::exchange(other.m_held, false);
    m_error = other.m_error;
    return *this;
}

bool ProcessLock::takeAgain()
{
    // Without a descriptor there is nothing to lock, so after a failed open this stays false.
    if (m_held || !m_fd.isOpen())
        return m_held;
    int rc;
    do
        rc = ::flock(m_fd.get(), LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    m_held = rc == 0;
    return m_held;
}

} // namespace tolm
