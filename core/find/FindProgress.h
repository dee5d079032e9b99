#pragma once

#include <cstdint>

namespace tolm {

// The results window's progress bar during a find: one step per line of the directory list,
// scaled onto the bar's range of 0 to 65535 when the list has more lines than that.
class FindProgress {
public:
    static constexpr int BarMaximum = 65535;

    explicit FindProgress(std::uint64_t lines = 0)
        : m_lines(lines)
    { }

    // The bar's maximum: the line count when it fits, else BarMaximum.
    int maximum() const;

    // The bar's position after steps lines; never beyond the maximum, even when the list has
    // grown since it was counted.
    int position(std::uint64_t steps) const;

private:
    std::uint64_t m_lines;
};

} // namespace tolm
