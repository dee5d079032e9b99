#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace tolm {

class ListFile;

// Writes the lines of one drive block into a list file through a large buffer, each line ended
// by CR LF. Does not own the file.
class ListWriter {
public:
    explicit ListWriter(ListFile& file);

    // Told of each run of bytes once it is in the file, in order (the list's index is made
    // from them as they come); not of those that appendFromSource copies.
    void setWritten(std::function<void(std::string_view bytes)> written)
    {
        m_written = std::move(written);
    }

    // Adds line and its CR LF; throws IoError when a full buffer cannot be written out.
    void appendLine(std::string_view line);
    // Adds lines that each end in CR LF already.
    void appendLines(std::string_view lines);
    // A revision of the list: adds the length bytes of the list being revised from offset
    // (whole lines) without reading them here.
    void appendFromSource(std::uint64_t offset, std::uint64_t length);

    // How many bytes were added.
    std::uint64_t added() const { return m_added; }

    // Writes out what is buffered; throws IoError.
    void flush();
    // Writes out what is buffered and closes the block (ListFile::finish). Throws IoError.
    void finish();

    static constexpr std::size_t bufferSize = 256 * 1024;

private:
    void write(std::string_view bytes);

    ListFile& m_file;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_used = 0;
    std::function<void(std::string_view)> m_written;
    std::uint64_t m_added = 0;
};

} // namespace tolm
