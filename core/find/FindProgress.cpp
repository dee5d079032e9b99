/*
 * Scales a count of finished list lines onto a progress bar whose range stops at 65535.
 */
#include "FindProgress.h"

#include <algorithm>

namespace tolm {

int FindProgress::maximum() const
{
    return static_cast<int>(std::min<std::uint64_t>(m_lines, BarMaximum));
}

int FindProgress::position(std::uint64_t steps) const
{
    steps = std::min(steps, m_lines);
    if (m_lines <= BarMaximum)
        return static_cast<int>(steps);
    // The 128-bit product cannot overflow; 100000 of 200000 lines gives 32767, rounded down.
    return static_cast<int>(static_cast<unsigned __int128>(steps) * BarMaximum / m_lines);
}

} // namespace tolm
