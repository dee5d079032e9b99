/*
 * Opens a path without blocking, then checks with fstat on the descriptor itself what was opened,
 * so a name swapped between check and open cannot mislead it. A failed system call comes back as
 * an empty UniqueFd with errno kept for the caller, while a wrong kind of file becomes an IoError.
 * O_NONBLOCK serves only the open and is cleared before the descriptor is returned.
 */
#include "OpenRegularFile.h"

#include "IoError.h"
#include "KillPoint.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolm {

namespace {

const char* kindOf(mode_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFIFO:
        return "a named pipe (FIFO)";
    case S_IFSOCK:
        return "a socket";
    case S_IFCHR:
        return "a character device";
    case S_IFBLK:
        return "a block device";
    case S_IFDIR:
        return "a directory";
    default:
        return "an unknown kind of file";
    }
}

[[noreturn]] void notRegular(const std::string& path, mode_t mode)
{
    throw IoError(path + " is " + kindOf(mode) + ", not a regular file");
}

} // namespace

UniqueFd openRegularFile(const std::string& path, int flags, mode_t mode)
{
    UniqueFd fd;
    for (;;) {
        fd.reset(::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
        if (fd.isOpen() || errno != EINTR)
            break;
        // Reached only after EINTR, so a job being killed leaves the loop here instead of opening
        // again.
        killPoint();
    }
    if (!fd.isOpen()) {
        // A socket never opens, nor does a FIFO for writing without a reader; say what it is.
        const int err = errno;
        struct stat st;
        if ((err == ENXIO || err == EISDIR) && ::lstat(path.c_str(), &st) == 0
            && !S_ISREG(st.st_mode))
            notRegular(path, st.st_mode);
        // lstat may have overwritten errno, and the caller is to see why the open failed.
        errno = err;
        return fd;
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) {
        const int err = errno;
        // Closing can change errno too, hence the copy around it.
        fd.reset();
        errno = err;
        return fd;
    }
    if (!S_ISREG(st.st_mode))
        notRegular(path, st.st_mode);
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace tolm
