#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tolm {

// Writes bytes to a temporary file beside path, flushes it and renames it over path, so that
// path holds either its old content whole or the new content whole. Throws IoError (the old
// file untouched) on any failure, a full disk included.
void writeFileAtomically(const std::string& path, std::string_view bytes);

enum class FollowLinks { Yes, No };

// Reads a whole file, or its first limit bytes. Returns false with errno set when it cannot be
// opened (with FollowLinks::No, also when path is a symbolic link); throws IoError on a read
// error, and at once when path is not a regular file (a FIFO there would block for good).
bool readWholeFile(const std::string& path, std::string& out, FollowLinks follow = FollowLinks::Yes,
    size_t limit = static_cast<size_t>(-1));

} // namespace tolm
