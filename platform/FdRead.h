#pragma once

#include <cstddef>

namespace tolm {

// Reads up to capacity bytes from fd into buffer; 0 at the end of the file. Retries on EINTR,
// so you never need to call it twice for one block. Throws IoError on a read error.
size_t readSome(int fd, char* buffer, size_t capacity);

} // namespace tolm
