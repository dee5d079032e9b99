#include "LineMatcher.h"
#include "LineBytes.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tolm {

using namespace lineBytes;

LineMatcher::LineMatcher(std::string_view text, Rule rule, size_t limit)
    : m_needle(text)
    , m_rule(rule)
    , m_limit(limit)
    , m_hasBackslash(text.find('\\') != std::string_view::npos)
{
    m_searchable = !text.empty() && text.size() <= limit
        && text.find_first_of("\r\n") == std::string_view::npos;
}

bool LineMatcher::matches(std::string_view line) const
{
    if (m_rule == Rule::LineEquals)
        return m_needle.equals(line);
    if (m_rule == Rule::LineContains)
        return m_needle.foundIn(line);
    size_t slash = line.rfind('\\');
    // A line without a backslash has no folder name; a root line's empty name never matches.
    if (slash == std::string_view::npos || slash + 1 == line.size())
        return false;
    std::string_view name = line.substr(slash + 1);
    return m_rule == Rule::NameEquals ? m_needle.equals(name) : m_needle.foundIn(name);
}

std::optional<LineMatcher::Found> LineMatcher::find(std::string_view block, const char* from) const
{
    return m_searchable ? findBySearch(block, from) : findLineByLine(block, from);
}

std::optional<LineMatcher::Found> LineMatcher::findLineByLine(
    std::string_view block, const char* from) const
{
    const char* end = block.data() + block.size();
    while (from < end) {
        const char* stop = lineEnd(from, end);
        std::string_view line(from, std::min(size_t(stop - from), m_limit));
        const char* next = afterLineEnd(stop, end);
        if (matches(line))
            return Found { line, next };
        from = next;
    }
    return std::nullopt;
}

std::optional<LineMatcher::Found> LineMatcher::findBySearch(
    std::string_view block, const char* from) const
{
    if (m_hasBackslash && (m_rule == Rule::NameEquals || m_rule == Rule::NameContains))
        return std::nullopt; // a folder name holds no backslash
    const char* begin = block.data();
    const char* end = begin + block.size();
    const size_t n = m_needle.size();
    const char* hit = from;
    while ((hit = m_needle.findIn(hit, end))) {
        // The line around the hit: it starts after the CR (and LF) before the hit.
        const char* cr = findLastByte(from, hit, '\r');
        const char* start = cr ? afterLineEnd(cr, end) : from;
        if (start > hit) { // the hit starts on the LF of a line end
            ++hit;
            continue;
        }
        const char* stop = lineEnd(hit, end);
        const char* cut = start + std::min(size_t(stop - start), m_limit);
        const char* hitEnd = hit + n;
        bool valid = hitEnd <= cut;
        if (valid) {
            switch (m_rule) {
            case Rule::LineEquals:
                valid = hit == start && hitEnd == cut;
                break;
            case Rule::NameEquals:
                valid = hit > start && hit[-1] == '\\' && hitEnd == cut;
                break;
            case Rule::NameContains:
                valid = findLastByte(start, hit, '\\') && !findByte(hitEnd, cut, '\\');
                break;
            case Rule::LineContains:
                break;
            }
        }
        if (valid)
            return Found { std::string_view(start, size_t(cut - start)), afterLineEnd(stop, end) };
        // Further hits on a line that cannot match are as useless for the equality rules.
        hit = (m_rule == Rule::LineEquals) ? afterLineEnd(stop, end) : hit + 1;
    }
    return std::nullopt;
}

size_t LineMatcher::countLines(std::string_view block)
{
    const char* p = block.data();
    const char* end = p + block.size();
    size_t count = 0;
#if defined(__SSE2__)
    // Each CR subtracts -1 from a byte counter; the counters are summed before they can wrap.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
        __m128i counters = zero;
        for (int i = 0; i < 255 && end - p >= 16; ++i, p += 16) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(bytes, cr));
        }
        __m128i sums = _mm_sad_epu8(counters, zero);
        count += size_t(_mm_cvtsi128_si64(sums)) + size_t(_mm_extract_epi16(sums, 4));
    }
#endif
    count += size_t(std::count(p, end, '\r'));
    // A last line without its CR counts too; a run that ends on a CR LF has none.
    bool endsOnLineEnd = block.ends_with('\r') || block.ends_with("\r\n");
    if (!block.empty() && !endsOnLineEnd)
        ++count;
    return count;
}

const char* LineMatcher::afterLines(std::string_view block, size_t count)
{
    const char* p = block.data();
    const char* end = p + block.size();
    for (size_t i = 0; i < count && p < end; ++i)
        p = afterLineEnd(lineEnd(p, end), end);
    return p;
}

} // namespace tolm
