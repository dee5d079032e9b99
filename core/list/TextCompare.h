#pragma once

#include <string>
#include <string_view>

namespace tolm {

// The program's text comparisons fold the ASCII letters A to Z only; every other byte,
// accented letters included, compares by its code.

inline char lowerAZ(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}
inline char upperAZ(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c;
}

// Same length and the same bytes, A to Z equal to a to z.
bool equalsFold(std::string_view a, std::string_view b);

// needle occurs in haystack as a contiguous run, A to Z folded in both. An empty needle is
// contained everywhere.
bool containsFold(std::string_view haystack, std::string_view needle);

std::string toUpperAZ(std::string_view text);
std::string toLowerAZ(std::string_view text);

} // namespace tolm
