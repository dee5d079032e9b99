/*
 * Wraps read() so that callers get a byte count or an exception.
 */
#include "FdRead.h"

#include "IoError.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

namespace tolm {

size_t readSome(int fd, char* buffer, size_t capacity)
{
    for (;;) {
        ssize_t n = ::read(fd, buffer, capacity);
        // May be less than capacity: only an interrupted call is repeated.
        if (n >= 0)
            return static_cast<size_t>(n);
        if (errno != EINTR)
            throw IoError(std::string("Cannot read the file: ") + std::strerror(errno));
    }
}

} // namespace tolm
