#pragma once

#include "LineAfterCursor.h"

#include <cstddef>
#include <string_view>

namespace tolm {

class ListStream;

// Where one read of the half Before of the search order stops: before the line after the cursor
// line, found by its offset in the list file that the lookup opened first, else (the list was
// replaced meanwhile) by counting the lines that the read has been given from the top.
class BeforeHalfEnd {
public:
    // Not owned; line must outlive the stop.
    BeforeHalfEnd(const LineAfterCursor& line, bool firstFile)
        : m_line(line)
        , m_firstFile(firstFile)
    { }

    // When Before ends in block (the run that list gave last), hands the rest back to list and
    // cuts block there; true then.
    bool cut(ListStream& list, std::string_view& block);

private:
    const LineAfterCursor& m_line;
    bool m_firstFile;
    std::size_t m_linesRead = 0;
};

} // namespace tolm
