/*
 * Wraps the system's read calls so that callers get data, the end of the file or an exception.
 * Both read loops repeat an interrupted call only after killPoint, so a job being killed unwinds
 * instead of retrying. No function here closes the descriptor it is given.
 */
#include "FdRead.h"

#include "IoError.h"
#include "KillPoint.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tolm {

size_t readSome(int fd, char* buffer, size_t capacity, const char* what)
{
    for (;;) {
        ssize_t n = ::read(fd, buffer, capacity);
        if (n >= 0)
            return static_cast<size_t>(n);
        if (errno != EINTR)
            throw IoError(std::string("Cannot read ") + what + ": " + std::strerror(errno));
        killPoint(); // a kill interrupts a slow read with a signal
    }
}

FileIdentity fileIdentity(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return {};
    // Seconds and nanoseconds fold into one number: 2 s and 5 ns give 2000000005.
    return { std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size),
        std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec,
        std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec };
}

size_t readAt(int fd, std::uint64_t offset, char* buffer, size_t size, const char* what)
{
    size_t done = 0;
    while (done < size) {
        // A short read continues where it stopped: with 60 of 100 bytes done, this asks for 40 at
        // offset + 60.
        ssize_t n = ::pread(fd, buffer + done, size - done, off_t(offset + done));
        if (n == 0)
            break;
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (errno != EINTR)
            throw IoError(std::string("Cannot read ") + what + ": " + std::strerror(errno));
        killPoint();
    }
    return done;
}

UniqueFd reopenForReading(int fd)
{
    // Opening through /proc gives a new open file description, where dup would share the position.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    UniqueFd again(::open(self.c_str(), O_RDONLY | O_CLOEXEC));
    if (!again.isOpen())
        throw IoError("Cannot open the file again: " + std::string(std::strerror(errno)));
    return again;
}

} // namespace tolm
