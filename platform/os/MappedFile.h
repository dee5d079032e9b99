#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tolm {

// A whole regular file mapped for reading, for files that are only ever replaced by a rename,
// never changed in place: a file truncated under the mapping would fault its reader. Move-only.
class MappedFile {
public:
    MappedFile() = default;
    // Maps path; an empty mapping (isOpen() false) when it cannot be opened or mapped, or is
    // not a regular file.
    static MappedFile open(const std::string& path);
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    ~MappedFile();

    bool isOpen() const { return m_data != nullptr; }
    std::string_view bytes() const { return { m_data, m_size }; }

private:
    void release() noexcept;
    const char* m_data = nullptr;
    size_t m_size = 0;
};

} // namespace tolm
