#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tolm {

// A report of many like lines that one box shows whole on any screen: the first MaxListed
// lines, then "and N more" for the rest.
class CappedReport {
public:
    static constexpr std::size_t MaxListed = 20;

    void add(std::string line);

    bool empty() const { return m_count == 0; }
    std::size_t count() const { return m_count; }

    // The lines kept, one a line, and "and N more" on a line of its own when there were more.
    std::string text() const;

private:
    std::vector<std::string> m_listed;
    std::size_t m_count = 0;
};

} // namespace tolm
