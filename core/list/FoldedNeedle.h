#pragma once

#include <string>
#include <string_view>

namespace tolm {

// A text to look for, with A to Z folded, prepared once for comparing it against many lines
// fast: equals() and foundIn() agree with equalsFold() and containsFold().
class FoldedNeedle {
public:
    explicit FoldedNeedle(std::string_view text);

    size_t size() const { return m_lower.size(); }

    // text has the needle's length and equals it with A to Z folded.
    bool equals(std::string_view text) const;

    // The needle occurs in haystack as a contiguous run, A to Z folded in both.
    bool foundIn(std::string_view haystack) const;

    // The first occurrence in [from, end), A to Z folded; nullptr when there is none. The needle
    // must not be empty.
    const char* findIn(const char* from, const char* end) const;

private:
    bool restMatches(const char* at) const;

    std::string m_lower;
};

} // namespace tolm
