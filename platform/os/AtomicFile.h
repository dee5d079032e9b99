#pragma once

#include <string>
#include <string_view>

namespace tolm {

// Writes bytes to a temporary file beside path, flushes it and renames it over path, so that
// path holds either its old content whole or the new content whole. Throws IoError (the old
// file untouched) on any failure, a full disk included.
void writeFileAtomically(const std::string& path, std::string_view bytes);

enum class FollowLinks { Yes, No };

// Reads a whole file. Returns false when it cannot be opened (with FollowLinks::No, also when
// path is a symbolic link); throws IoError on a read error.
bool readWholeFile(
    const std::string& path, std::string& out, FollowLinks follow = FollowLinks::Yes);

} // namespace tolm
