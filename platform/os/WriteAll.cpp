/*
 * Repeats write(2) until the kernel has taken every byte.
 */
#include "WriteAll.h"

#include <cerrno>
#include <unistd.h>

namespace tolm {

int writeAll(int fd, std::string_view bytes)
{
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero sets no errno, so ENOSPC keeps the failure nonzero.
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        p += n;
        left -= size_t(n);
    }
    return 0;
}

} // namespace tolm
