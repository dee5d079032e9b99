/*
 * Classifies a file name mask once, at construction, so that each name is then tested by the
 * simplest comparison that decides it. The constructor folds the mask and picks a kind, and
 * matches() switches on that kind. Only the general kind runs the wildcard matcher, at most twice
 * per name.
 */
#include "WildcardMask.h"

#include "TextCompare.h"
#include "WildcardMatch.h"

#include <algorithm>

namespace tolm {

namespace {

bool hasWildcard(std::string_view text)
{
    return text.find_first_of("*?") != std::string_view::npos;
}

} // namespace

WildcardMask::WildcardMask(std::string_view mask)
{
    // Returning here leaves the kind at Nothing, so matches() refuses every name.
    if (mask.empty() || mask.find_first_of("/\\") != std::string_view::npos)
        return;
    m_pattern = toLowerAZ(mask);
    // A bare ".*" gets no shortened form, because an empty one means there is none.
    if (m_pattern.size() > 2 && m_pattern.ends_with(".*"))
        m_withoutExtension = m_pattern.substr(0, m_pattern.size() - 2);

    auto onlyStars = [](std::string_view p) {
        return !p.empty() && std::all_of(p.begin(), p.end(), [](char c) { return c == '*'; });
    };
    // "*.*" shortens to "*" and so lands here.
    if (onlyStars(m_pattern) || onlyStars(m_withoutExtension)) {
        m_kind = Kind::Everything;
    } else if (!hasWildcard(m_pattern)) {
        m_kind = Kind::Literal;
    } else if (m_withoutExtension.empty() && m_pattern.size() > 1 && m_pattern[0] == '*'
        && !hasWildcard(std::string_view(m_pattern).substr(1))) {
        m_kind = Kind::Suffix;
        // "*.txt" keeps ".txt", which matches() compares with the end of the name.
        m_pattern.erase(0, 1);
    } else {
        m_kind = Kind::General;
    }
}

bool WildcardMask::matches(std::string_view name) const
{
    switch (m_kind) {
    case Kind::Nothing:
        return false;
    case Kind::Everything:
        return !name.empty();
    case Kind::Literal:
        return equalsFold(name, m_pattern);
    case Kind::Suffix:
        return name.size() >= m_pattern.size()
            && equalsFold(name.substr(name.size() - m_pattern.size()), m_pattern);
    case Kind::General:
        break;
    }
    return matchGeneral(m_pattern, name)
        || (!m_withoutExtension.empty() && matchGeneral(m_withoutExtension, name));
}

bool WildcardMask::matchGeneral(std::string_view pattern, std::string_view name)
{
    // The pattern is already folded, so only the name's character is folded here.
    return matchesWildcards(pattern, name, [](char p, char c) { return p == lowerAZ(c); });
}

} // namespace tolm
