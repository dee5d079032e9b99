#pragma once

#include "FoldedNeedle.h"

#include <optional>
#include <string>
#include <string_view>

namespace tolm {

// Finds the first line of a run of list lines (as LineReader::nextBlock gives them) that
// matches a text under one of the lookup's rules, each line taken as its first limit bytes
// and compared with A to Z folded. Searches the run as a whole rather than line by line, so a
// text that occurs nowhere costs one fast scan.
class LineMatcher {
public:
    enum class Rule {
        LineEquals, // the whole line equals the text (the cursor line)
        NameEquals, // the text after the line's last backslash equals the text
        NameContains, // that name contains the text
        LineContains, // the whole line contains the text
    };

    struct Found {
        std::string_view line; // the matching line, cut to the limit
        const char* next; // where the line after it begins
    };

    LineMatcher(std::string_view text, Rule rule, size_t limit);

    // The first matching line of block that begins at or after from, a line start in block.
    std::optional<Found> find(std::string_view block, const char* from) const;

    // Whether one line (already cut to the limit) matches.
    bool matches(std::string_view line) const;

    // The number of lines in a run of lines, its last line counted with or without its CR.
    static size_t countLines(std::string_view block);

    // Where the line after the first count lines of block begins (count at least 1).
    static const char* afterLines(std::string_view block, size_t count);

private:
    std::optional<Found> findLineByLine(std::string_view block, const char* from) const;
    std::optional<Found> findBySearch(std::string_view block, const char* from) const;

    FoldedNeedle m_needle;
    Rule m_rule;
    size_t m_limit;
    bool m_searchable; // no CR, LF or backslash trouble: candidates come from a text search
    bool m_hasBackslash;
};

} // namespace tolm
