#pragma once

#include <cstddef>
#include <cstdint>

namespace tolm {

class ListStream;

// The line after the lookup's cursor line, where the half After of the search order begins and
// the half Before ends: the number of lines before it (the cursor line and those above), and
// where it begins in the list file that the lookup opened first. Without a cursor line there is
// none, and After is the whole list.
class LineAfterCursor {
public:
    LineAfterCursor() = default;
    LineAfterCursor(std::size_t linesBefore, std::uint64_t offset)
        : m_linesBefore(linesBefore)
        , m_offset(offset)
    { }

    bool exists() const { return m_linesBefore > 0; }

    // Puts list at this line: at its offset in the first file, else (the list was replaced
    // meanwhile) by counting lines from the top.
    void goTo(ListStream& list, bool firstFile) const;

    std::size_t linesBefore() const { return m_linesBefore; }
    std::uint64_t offset() const { return m_offset; }

private:
    std::size_t m_linesBefore = 0;
    std::uint64_t m_offset = 0;
};

} // namespace tolm
