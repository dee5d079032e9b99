/*
 * Ends a read at the line after the cursor line, by file offset or by a line count carried from
 * run to run.
 */
#include "BeforeHalfEnd.h"

#include "LineMatcher.h"
#include "ListStream.h"

#include <algorithm>
#include <cstdint>

namespace tolm {

bool BeforeHalfEnd::cut(ListStream& list, std::string_view& block)
{
    const char* end = nullptr;
    if (m_firstFile) {
        const std::uint64_t at = list.offsetOf(block.data());
        if (at + block.size() >= m_line.offset())
            end = block.data() + std::min<std::uint64_t>(m_line.offset() - at, block.size());
    } else {
        const std::size_t lines = LineMatcher::countLines(block);
        // With 10 lines before the stop, 7 read and a run of 5, the cut falls after 3 lines.
        if (m_linesRead + lines >= m_line.linesBefore())
            end = LineMatcher::afterLines(block, m_line.linesBefore() - m_linesRead);
        m_linesRead += lines;
    }
    if (!end)
        return false;
    // Hand back first: the rest is taken from the uncut block.
    list.giveBack(block, end);
    block = block.substr(0, std::size_t(end - block.data()));
    return true;
}

} // namespace tolm
