#pragma once

#include "UniqueFd.h"

#include <string>
#include <sys/types.h>

namespace tolm {

// Opens one of the program's files without waiting: an open of a FIFO or a device can block
// for good, so the open does not block, and what it opened must then be a regular file, which
// is left blocking as usual (close-on-exec). flags may add O_NOFOLLOW and O_CREAT. Returns the
// descriptor, or none with errno set when the open fails. Retries on EINTR unless the calling
// thread's job is being killed (JobKilled). Throws IoError "<path> is a named pipe (FIFO), not
// a regular file" (or a socket, a device, a directory) when something else stands at the name.
UniqueFd openRegularFile(const std::string& path, int flags, mode_t mode = 0);

} // namespace tolm
