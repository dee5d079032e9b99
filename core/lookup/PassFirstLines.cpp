/*
 * Records what reads have shown of each pass's first match, with pass n as bit 1 << n in a mask:
 * passes 0 and 2 together are 5.
 */
#include "PassFirstLines.h"

namespace tolm {

namespace {
constexpr unsigned passBit(int pass)
{
    return 1u << pass;
}
} // namespace

unsigned PassFirstLines::unknownAmong(unsigned passes) const
{
    unsigned unknown = 0;
    for (int pass = 0; pass < Passes; ++pass) {
        if ((passes & passBit(pass)) && !m_lines[pass].known)
            unknown |= passBit(pass);
    }
    return unknown;
}

void PassFirstLines::noteFirstLine(unsigned passes, std::uint64_t offset)
{
    for (int pass = 0; pass < Passes; ++pass) {
        if (passes & passBit(pass))
            m_lines[pass] = { true, offset };
    }
}

void PassFirstLines::noteNoLine(unsigned passes)
{
    // Marks the passes as known too, so unknownAmong() stops returning them.
    noteFirstLine(passes, NoLine);
}

} // namespace tolm
