#pragma once

#include "UniqueFd.h"

#include <cstddef>
#include <cstdint>

namespace tolm {

// Reads up to capacity bytes from fd into buffer; 0 at the end of the file. Retries on EINTR,
// so you never need to call it twice for one block, unless the calling thread's job is being
// killed (then JobKilled). Throws IoError "Cannot read <what>: <reason>" on a read error.
size_t readSome(int fd, char* buffer, size_t capacity, const char* what = "the file");

// What tells one state of a file from another: the same inode with the same size and time of
// last change. A file renamed over, appended to or rewritten compares unequal.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t changeNanoseconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the open file fd; a default (never equal) identity when fstat fails.
FileIdentity fileIdentity(int fd);

// Reads up to size bytes at offset of fd (fewer only at the end of the file), without moving
// its position. Retries on EINTR and short reads. Throws IoError as readSome() does.
size_t readAt(
    int fd, std::uint64_t offset, char* buffer, size_t size, const char* what = "the file");

// A descriptor of its own for reading the file open as fd: the file opened anew, so that it
// shares neither position nor locks with fd. Throws IoError when it cannot be had.
UniqueFd reopenForReading(int fd);

} // namespace tolm
