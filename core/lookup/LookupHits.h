#pragma once

#include "FoldedNeedle.h"

#include <optional>
#include <string_view>

namespace tolm {

// Finds the lines of a run of list lines (as LineReader::nextBlock gives them) that match the
// lookup's text under any of its three passes, and tells for each line every pass it matches:
// each occurrence of the text is found once and judged there for all passes, so one read of the
// list serves them all. Lines are taken as their first limit bytes, A to Z folded.
class LookupHits {
public:
    // One bit per pass, the strictest first.
    static constexpr unsigned NameEquals = 1; // the text after the last backslash equals the text
    static constexpr unsigned NameContains = 2; // that name contains it
    static constexpr unsigned LineContains = 4; // the whole line contains it
    static constexpr unsigned AllPasses = 7;

    struct Hit {
        std::string_view line; // cut to the limit
        const char* next; // where the line after it begins
        unsigned passes; // the passes of the wanted ones that the line matches
    };

    LookupHits(std::string_view text, std::size_t limit);

    // The first line of block at or after from (a line start in block) that matches one of the
    // wanted passes.
    std::optional<Hit> find(std::string_view block, const char* from, unsigned wanted) const;

    // Every pass that one line (already cut to the limit) matches.
    unsigned passesOf(std::string_view line) const;

private:
    std::optional<Hit> findLineByLine(
        std::string_view block, const char* from, unsigned wanted) const;
    std::optional<Hit> findBySearch(
        std::string_view block, const char* from, unsigned wanted) const;
    std::optional<Hit> findEqualName(std::string_view block, const char* from) const;
    unsigned namePasses(const char* start, const char* cut) const;

    FoldedNeedle m_text;
    FoldedNeedle m_named; // a backslash and the text: where an equal name can begin
    std::size_t m_limit;
    bool m_searchable; // no CR or LF in the text: candidates come from a text search
    unsigned m_possible; // a text with a backslash is in no folder name
};

} // namespace tolm
