/*
 * Compares and converts text byte by byte through lowerAZ and upperAZ, working on views and
 * leaving the input unchanged.
 */
#include "TextCompare.h"

namespace tolm {

bool equalsFold(std::string_view a, std::string_view b)
{
    // Folding never changes the length, and equal sizes also keep b[i] in range below.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAZ(a[i]) != lowerAZ(b[i]))
            return false;
    }
    return true;
}

bool containsFold(std::string_view haystack, std::string_view needle)
{
    if (needle.size() > haystack.size())
        return false;
    // Tries each start that leaves room for the whole needle: "AB" in "xab" fails at 0 and matches
    // at 1. An empty needle matches at 0, even in an empty haystack.
    for (size_t start = 0; start + needle.size() <= haystack.size(); ++start) {
        size_t i = 0;
        while (i < needle.size() && lowerAZ(haystack[start + i]) == lowerAZ(needle[i]))
            ++i;
        if (i == needle.size())
            return true;
    }
    return false;
}

std::string toUpperAZ(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = upperAZ(c);
    return out;
}

std::string toLowerAZ(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = lowerAZ(c);
    return out;
}

} // namespace tolm
