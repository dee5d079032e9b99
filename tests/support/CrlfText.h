#pragma once

#include <string>
#include <vector>

namespace tolm::test {

// The text of a file of the given lines, each ended by CR LF (the last one too, unless
// lastLineEnd is false).
inline std::string crlfText(const std::vector<std::string>& lines, bool lastLineEnd = true)
{
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i)
        out += lines[i] + (i + 1 < lines.size() || lastLineEnd ? "\r\n" : "");
    return out;
}

} // namespace tolm::test
