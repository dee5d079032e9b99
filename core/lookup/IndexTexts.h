#pragma once

#include "ListIndex.h"
#include "LookupHits.h"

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

// The same by the passes still wanted (indexLevelFor), the widest first: the lines that hold
// the text, those whose folder name holds it, those whose folder name is it; the cursor line in
// each.
inline std::vector<std::vector<ListIndex::Wanted>> indexLevels(
    std::string_view text, const std::optional<std::string>& cursor)
{
    std::vector<std::vector<ListIndex::Wanted>> levels;
    for (ListIndex::Holding holding :
        { ListIndex::Holding::Line, ListIndex::Holding::Name, ListIndex::Holding::NameIs }) {
        std::vector<ListIndex::Wanted> wanted { { std::string(text), holding } };
        if (cursor && !cursor->empty())
            wanted.push_back({ *cursor, ListIndex::Holding::Line });
        levels.push_back(std::move(wanted));
    }
    return levels;
}

// The level of indexLevels() that holds every line of the passes (LookupHits' bits).
inline size_t indexLevelFor(unsigned passes)
{
    if (passes & LookupHits::LineContains)
        return 0;
    return passes & LookupHits::NameContains ? 1 : 2;
}

} // namespace tolm
