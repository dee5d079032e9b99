/*
 * Seeks to the stored offset, or counts block by block and gives back what was read too far.
 */
#include "LineAfterCursor.h"

#include "LineMatcher.h"
#include "ListStream.h"

namespace tolm {

void LineAfterCursor::goTo(ListStream& list, bool firstFile) const
{
    if (firstFile) {
        list.seek(m_offset);
        return;
    }
    list.seek(0);
    std::size_t lines = 0;
    std::string_view block;
    while (lines < m_linesBefore && list.nextBlock(block)) {
        const std::size_t inBlock = LineMatcher::countLines(block);
        // With 10 lines before, 8 counted and 5 here, reading resumes after this block's second
        // line.
        if (lines + inBlock > m_linesBefore)
            list.giveBack(block, LineMatcher::afterLines(block, m_linesBefore - lines));
        lines += inBlock;
    }
}

} // namespace tolm
