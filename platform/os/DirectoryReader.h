#pragma once

#include <cstddef>
#include <string_view>

namespace tolm {

class Directory;

// Lists the entries of an open directory in the order the filesystem returns them, a batch of
// raw entries at a time into a buffer that the caller owns (so a walk can reuse one per depth).
class DirectoryReader {
public:
    enum class Kind { Directory, Other, Unknown };

    struct Entry {
        std::string_view name; // zero-terminated in the buffer; "." and ".." included
        Kind kind;
    };

    // Does not take ownership of the directory or the buffer (8-byte aligned, as new char[] gives);
    // both must outlive the reader.
    DirectoryReader(const Directory& directory, char* buffer, std::size_t size);

    // The next entry; false at the end, or when the listing fails (error() then says why).
    // Throws JobKilled when a kill interrupts the listing.
    bool next(Entry& entry);

    // The errno of a listing that failed part-way (EIO on a damaged disk, ENOMEM, ...), 0 while
    // it has not and after a whole listing.
    int error() const { return m_error; }

    // Resolves an Unknown kind (a filesystem without types in its entries) without following
    // a link: Directory or Other.
    Kind resolve(const Entry& entry) const;

    // The size of buffer that lists large folders in few calls.
    static constexpr std::size_t preferredBufferSize = 32 * 1024;

private:
    int m_fd;
    char* m_buffer;
    std::size_t m_size;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_done = false;
    int m_error = 0;
};

} // namespace tolm
