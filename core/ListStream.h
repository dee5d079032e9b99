#pragma once

#include "LineReader.h"
#include "ListFile.h"

#include <memory>
#include <string>
#include <string_view>

namespace tolm {

// The directory list read as a stream of lines from its first line, opened with the readers'
// sharing rules, and opened again to start over. Counts the lines it has handed out.
class ListStream {
public:
    explicit ListStream(std::string path);

    // Opens the list (again) at its first line; false when it cannot be opened.
    bool open();
    void close();

    // The next line, at most limit bytes of it; false at the end of the list.
    bool next(std::string_view& line, size_t limit);

    // The number of the next line, counted from 0 since the last open().
    size_t index() const { return m_index; }
    // Opened and nothing read yet.
    bool atStart() const { return m_reader && m_index == 0 && !m_atEnd; }

private:
    std::string m_path;
    ListFile m_file;
    std::unique_ptr<LineReader> m_reader;
    size_t m_index = 0;
    bool m_atEnd = false;
};

} // namespace tolm
