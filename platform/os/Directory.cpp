#include "Directory.h"

#include "KillPoint.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tolm {

namespace {

constexpr int baseFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Opens, retrying when a signal interrupts the call; a kill's signal unwinds the job instead.
int openRetrying(int dirFd, const char* path, int flags)
{
    int fd;
    do
        fd = ::openat(dirFd, path, flags);
    while (fd < 0 && errno == EINTR && !killRequested());
    if (fd < 0 && errno == EINTR)
        killPoint();
    return fd;
}

// O_NOATIME spares an inode write per folder, but only the owner (or root) may ask for it;
// once refused it is not tried again. open(flags) makes one attempt.
template <typename Open> int openWithoutAtime(Open open, int flags)
{
    static std::atomic<bool> noatimeRefused { false };
    auto retrying = [&](int withFlags) {
        int fd;
        do
            fd = open(withFlags);
        while (fd < 0 && errno == EINTR && !killRequested());
        return fd;
    };
    if (!noatimeRefused.load(std::memory_order_relaxed)) {
        int fd = retrying(flags | O_NOATIME);
        if (fd >= 0 || errno != EPERM)
            return fd;
        int fallback = retrying(flags);
        // Refused for the flag, not for the folder: stop asking for it.
        if (fallback >= 0)
            noatimeRefused.store(true, std::memory_order_relaxed);
        return fallback;
    }
    return retrying(flags);
}

int openWithoutAtime(int dirFd, const char* path, int flags)
{
    return openWithoutAtime([&](int withFlags) { return ::openat(dirFd, path, withFlags); }, flags);
}

} // namespace

Directory::Directory(Directory&& other) noexcept
    : m_fd(other.m_fd)
    , m_error(other.m_error)
{
    other.m_fd = -1;
}

Directory& Directory::operator=(Directory&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_error = other.m_error;
        other.m_fd = -1;
    }
    return *this;
}

Directory::~Directory()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Directory Directory::open(const std::string& hostPath)
{
    int fd = openWithoutAtime(AT_FDCWD, hostPath.c_str(), baseFlags);
    return fd >= 0 ? Directory(fd, 0) : Directory(-1, errno);
}

Directory Directory::openBelow(const Directory& root, const char* relative)
{
    static std::atomic<bool> unsupported { false };
    if (!unsupported.load(std::memory_order_relaxed)) {
        auto open = [&](int flags) {
            open_how how {};
            how.flags = std::uint64_t(flags);
            how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
            return int(::syscall(SYS_openat2, root.m_fd, relative, &how, sizeof how));
        };
        int fd = openWithoutAtime(open, baseFlags | O_NOFOLLOW);
        if (fd >= 0)
            return Directory(fd, 0);
        if (errno != ENOSYS)
            return Directory(-1, errno == EXDEV ? ELOOP : errno);
        unsupported.store(true, std::memory_order_relaxed);
    }
    return openAt(root, relative); // an older kernel: links followed on the way, not at the end
}

Directory Directory::openAt(const Directory& parent, const char* name)
{
    int fd = openWithoutAtime(parent.m_fd, name, baseFlags | O_NOFOLLOW);
    return fd >= 0 ? Directory(fd, 0) : Directory(-1, errno);
}

bool Directory::canEnter(const std::string& hostPath)
{
    return ::faccessat(AT_FDCWD, hostPath.c_str(), X_OK, AT_EACCESS) == 0;
}

bool Directory::canEnter(const Directory& parent, const char* name)
{
    return ::faccessat(parent.fd(), name, X_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace tolm
