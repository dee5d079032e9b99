#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tolm {

// A folder-name pattern of the exclusion file: '*' any run of characters (none included), '?'
// one character (one UTF-8 sequence), every other byte itself, letter case included, matched
// against the whole name. Built to be tried on every folder of a scan: most names are turned
// away by their length, their first and last bytes or a part that they lack before any wildcard
// is looked at.
class NamePattern {
public:
    explicit NamePattern(std::string_view pattern);

    bool matches(std::string_view name) const
    {
        if (name.size() < m_minLength || name.size() > m_maxLength)
            return false;
        if (m_literal)
            return name == m_pattern;
        return name.starts_with(std::string_view(m_pattern).substr(0, m_prefix))
            && name.ends_with(std::string_view(m_pattern).substr(m_pattern.size() - m_suffix))
            && (m_inner.empty()
                || name.substr(m_prefix, name.size() - m_prefix - m_suffix).find(m_inner)
                    != std::string_view::npos)
            && matchesGeneral(name);
    }

    const std::string& text() const { return m_pattern; }

private:
    bool matchesGeneral(std::string_view name) const;

    std::string m_pattern;
    bool m_literal = true;
    std::size_t m_minLength = 0;
    std::size_t m_maxLength = 0;
    std::size_t m_prefix = 0; // bytes before the first wildcard
    std::size_t m_suffix = 0; // bytes after the last wildcard
    std::string m_inner; // the longest run of bytes between two wildcards, which a name must hold
};

} // namespace tolm
