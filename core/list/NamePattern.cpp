/*
 * Works out once, in the constructor, the length bounds and fixed pieces by which matches() turns
 * names away, so that the wildcard matcher runs only on names that pass them. A bound may be loose
 * but must never reject a name that the matcher would accept.
 */
#include "NamePattern.h"

#include "WildcardMatch.h"

#include <algorithm>
#include <limits>

namespace tolm {

NamePattern::NamePattern(std::string_view pattern)
    : m_pattern(pattern)
{
    const std::size_t first = m_pattern.find_first_of("*?");
    m_literal = first == std::string::npos;
    m_minLength = m_maxLength = m_pattern.size();
    if (m_literal)
        return;
    m_prefix = first;
    m_suffix = m_pattern.size() - 1 - m_pattern.find_last_of("*?");
    std::size_t stars = 0;
    std::size_t questions = 0;
    for (char c : m_pattern) {
        stars += c == '*';
        questions += c == '?';
    }
    // A star may stand for nothing, a '?' takes at least one byte: "a*bc?d" needs 5. Prefix and
    // suffix are counted in, so they cannot overlap in a name that passes.
    m_minLength = m_pattern.size() - stars;
    for (std::size_t from = first; from < m_pattern.size() - m_suffix;) {
        const std::size_t begin = m_pattern.find_first_not_of("*?", from);
        if (begin >= m_pattern.size() - m_suffix)
            break;
        const std::size_t end = std::min(m_pattern.find_first_of("*?", begin), m_pattern.size());
        if (end - begin > m_inner.size())
            m_inner = m_pattern.substr(begin, end - begin);
        from = end;
    }
    // A '?' may stand for a UTF-8 sequence of up to four bytes.
    m_maxLength
        = stars ? std::numeric_limits<std::size_t>::max() : m_pattern.size() + 3 * questions;
}

bool NamePattern::matchesGeneral(std::string_view name) const
{
    return matchesWildcards(m_pattern, name, [](char p, char c) { return p == c; });
}

} // namespace tolm
