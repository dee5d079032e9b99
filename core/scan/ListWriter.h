#pragma once

#include <memory>
#include <string_view>

namespace tolm {

class ListFile;

// Writes the lines of one drive block into a list file through a large buffer, each line ended
// by CR LF. Does not own the file.
class ListWriter {
public:
    explicit ListWriter(ListFile& file);

    // Adds line and its CR LF; throws IoError when a full buffer cannot be written out.
    void appendLine(std::string_view line);
    // Adds lines that each end in CR LF already.
    void appendLines(std::string_view lines);

    // Writes out what is buffered and closes the block (ListFile::finish). Throws IoError.
    void finish();

    static constexpr std::size_t bufferSize = 256 * 1024;

private:
    void flush();

    ListFile& m_file;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_used = 0;
};

} // namespace tolm
