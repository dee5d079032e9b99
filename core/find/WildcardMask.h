#pragma once

#include <string>
#include <string_view>

namespace tolm {

// The finder's file name mask: '*' stands for any run of characters (none included), '?' for
// exactly one character (one UTF-8 sequence), every other character for itself with the ASCII
// letters A to Z matching either case. A mask that ends in ".*" also matches the names without
// that extension, so "*.*" matches every name and "readme.*" matches "readme". A mask holding a
// path separator ('/' or '\') or nothing at all matches no name: it cannot name an entry of the
// folder being searched.
class WildcardMask {
public:
    explicit WildcardMask(std::string_view mask);

    bool matches(std::string_view name) const;

    // True when no name can match, so a folder need not be listed at all.
    bool matchesNothing() const { return m_kind == Kind::Nothing; }

private:
    enum class Kind { Nothing, Everything, Literal, Suffix, General };

    static bool matchGeneral(std::string_view pattern, std::string_view name);

    Kind m_kind = Kind::Nothing;
    // Lower-cased (A to Z only); for Suffix, the text after the leading star.
    std::string m_pattern;
    // The pattern without its final ".*", tried when the full pattern fails; empty if none.
    std::string m_withoutExtension;
};

} // namespace tolm
