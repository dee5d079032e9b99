#pragma once

#include <string_view>

namespace tolm {

// Writes all of bytes to fd, retrying on EINTR and short writes, so you never need to call it
// twice. Returns 0, or the errno of the failure (ENOSPC for a write that makes no progress).
int writeAll(int fd, std::string_view bytes);

} // namespace tolm
