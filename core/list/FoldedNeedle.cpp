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
    : m_lower(toLowerAZ(text))
{ }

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
    return m_lower.empty() || findIn(haystack.data(), haystack.data() + haystack.size());
}

const char* FoldedNeedle::findIn(const char* p, const char* end) const
{
    const size_t n = m_lower.size();
    if (size_t(end - p) < n)
        return nullptr;
    const char* last = end - n; // the last possible start
    const unsigned char first = static_cast<unsigned char>(m_lower[0]);
    const unsigned char final = static_cast<unsigned char>(m_lower[n - 1]);
#if defined(__SSE2__)
    // Candidates sixteen starts at a time, where both the first and the last byte fit. OR-ing
    // 0x20 maps A-Z onto a-z (and a few other bytes onto letters, which the exact check turns
    // away); for a byte that is no letter the OR is left out.
    auto isLetter = [](unsigned char c) { return c >= 'a' && c <= 'z'; };
    const __m128i wantFirst = _mm_set1_epi8(char(first));
    const __m128i wantFinal = _mm_set1_epi8(char(final));
    const __m128i bitFirst = _mm_set1_epi8(isLetter(first) ? 0x20 : 0);
    const __m128i bitFinal = _mm_set1_epi8(isLetter(final) ? 0x20 : 0);
    while (last - p >= 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 1));
        __m128i hits = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, bitFirst), wantFirst),
            _mm_cmpeq_epi8(_mm_or_si128(b, bitFinal), wantFinal));
        unsigned mask = unsigned(_mm_movemask_epi8(hits));
        while (mask) {
            const char* at = p + __builtin_ctz(mask);
            if (fold(*at) == first && restMatches(at))
                return at;
            mask &= mask - 1;
        }
        p += 16;
    }
#endif
    for (; p <= last; ++p) {
        if (fold(*p) == first && restMatches(p))
            return p;
    }
    return nullptr;
}

} // namespace tolm
