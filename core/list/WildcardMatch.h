#pragma once

#include <cstddef>
#include <string_view>

namespace tolm {

// Length of the character starting at name[i]: a UTF-8 lead byte with its continuation bytes,
// or one byte.
inline std::size_t wildcardCharacterLength(std::string_view name, std::size_t i)
{
    std::size_t n = 1;
    while (i + n < name.size() && (static_cast<unsigned char>(name[i + n]) & 0xC0) == 0x80 && n < 4)
        ++n;
    return n;
}

// Whether the whole of name matches pattern: '*' any run of characters (none included), '?' one
// character (one UTF-8 sequence), any other byte b of the pattern a byte c of the name for which
// same(b, c) holds. Greedy, backtracking only to the last star seen: with a single star position
// to retry, the work stays linear in practice and never explodes on patterns with many stars.
template <typename Same>
bool matchesWildcards(std::string_view pattern, std::string_view name, Same same)
{
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
            continue;
        }
        if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += wildcardCharacterLength(name, n);
            continue;
        }
        if (p < pattern.size() && same(pattern[p], name[n])) {
            ++p;
            ++n;
            continue;
        }
        if (starP == std::string_view::npos)
            return false;
        p = starP + 1;
        starN += wildcardCharacterLength(name, starN);
        n = starN;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace tolm
