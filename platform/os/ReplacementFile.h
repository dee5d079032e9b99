#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolm {

// The next content of a file, written beside it and put in its place with one rename by
// commit(), so that path holds its old content whole until then. Written unnamed where the
// filesystem allows (O_TMPFILE), so that a process killed while writing leaves nothing behind;
// elsewhere under a name of its own, removed again when the object goes uncommitted. Not
// flushed to the disk: for files that can be made again from others. Move-only.
class ReplacementFile {
public:
    // Throws IoError when nothing can be created in path's directory.
    explicit ReplacementFile(std::string path);
    ReplacementFile(ReplacementFile&& other) noexcept;
    ReplacementFile& operator=(ReplacementFile&&) = delete;
    ReplacementFile(const ReplacementFile&) = delete;
    ~ReplacementFile();

    // Writes bytes at the end; throws IoError (a full disk included).
    void write(std::string_view bytes);
    // Writes bytes at offset, over what is there; throws IoError.
    void writeAt(std::uint64_t offset, std::string_view bytes);
    // Bytes written at the end so far.
    std::uint64_t size() const { return m_size; }

    // Puts the file in path's place; throws IoError, the old file left in place.
    void commit();

private:
    std::string m_path;
    std::string m_tempName; // empty while the file has no name
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

} // namespace tolm
