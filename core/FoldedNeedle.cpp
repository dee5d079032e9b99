/*
 * Compares text without regard to the case of A to Z. The needle is lowered once, when it is
 * built, and the other side is folded byte by byte through a table during the comparison, so no
 * text is copied per search. foundIn picks candidates by their first byte and leaves the rest to
 * restMatches.
 */
#include "FoldedNeedle.h"

#include "TextCompare.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tolm {

namespace {
const std::array<unsigned char, 256> FoldTable = [] {
    std::array<unsigned char, 256> table {};
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] = static_cast<unsigned char>(lowerAZ(static_cast<char>(c)));
    return table;
}();

inline unsigned char fold(char c)
{
    return FoldTable[static_cast<unsigned char>(c)];
}
} // namespace

FoldedNeedle::FoldedNeedle(std::string_view text)
    : m_lower(text)
{
    for (char& c : m_lower)
        c = lowerAZ(c);
}

// The caller must have compared byte 0 already and made sure that at has as many readable bytes as
// the needle.
bool FoldedNeedle::restMatches(const char* at) const
{
    for (size_t i = 1; i < m_lower.size(); ++i) {
        if (fold(at[i]) != static_cast<unsigned char>(m_lower[i]))
            return false;
    }
    return true;
}

bool FoldedNeedle::equals(std::string_view text) const
{
    return text.size() == m_lower.size()
        && (text.empty()
            || (fold(text[0]) == static_cast<unsigned char>(m_lower[0])
                && restMatches(text.data())));
}

bool FoldedNeedle::foundIn(std::string_view haystack) const
{
    if (m_lower.empty())
        return true;
    if (haystack.size() < m_lower.size())
        return false;
    const char* p = haystack.data();
    const char* last = p + (haystack.size() - m_lower.size()); // the last possible start
    const char first = m_lower[0];
    const bool letter = first >= 'a' && first <= 'z';
#if defined(__SSE2__)
    // Candidates for the first byte, sixteen at a time: OR-ing 0x20 maps A-Z onto a-z (and a
    // few other bytes onto letters, which the exact check below turns away).
    const __m128i want = _mm_set1_epi8(first);
    // The case bit is left out for other first bytes, as it would lose matches: '@' (0x40) would
    // become 0x60 and never equal the '@' sought.
    const __m128i caseBit = _mm_set1_epi8(letter ? 0x20 : 0);
    // All sixteen starts must be at or before last, which also keeps the load inside the haystack.
    // With 20 bytes and a needle of 5 there are 16 starts: one block covers them and the loop
    // below has none left.
    while (p + 16 <= last + 1) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        unsigned mask
            = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(block, caseBit), want)));
        while (mask) {
            int bit = __builtin_ctz(mask);
            if (fold(p[bit]) == static_cast<unsigned char>(first) && restMatches(p + bit))
                return true;
            // Clears the lowest set bit, so candidates are tried from left to right: 0110 becomes
            // 0100.
            mask &= mask - 1;
        }
        p += 16;
    }
#endif
    // Tries the fewer than sixteen starts that remain, or every start when built without SSE2.
    for (; p <= last; ++p) {
        if (fold(*p) == static_cast<unsigned char>(first) && restMatches(p))
            return true;
    }
    return false;
}

} // namespace tolm
