#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolm {

// What a lookup's read of the list must see (ListStream::useIndexFor): the lines that hold its
// text, and the cursor line, which decides where the search order begins.
inline std::vector<std::string> indexTexts(
    std::string_view text, const std::optional<std::string>& cursor)
{
    std::vector<std::string> texts { std::string(text) };
    if (cursor && !cursor->empty())
        texts.push_back(*cursor);
    return texts;
}

} // namespace tolm
