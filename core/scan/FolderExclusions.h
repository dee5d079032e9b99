#pragma once

#include "ExclusionRules.h"
#include "KeyFilter.h"
#include "StringViewHash.h"
#include "WildcardRules.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tolm {

// The exclusion rules as they apply below one drive's root, made to be asked about every folder
// of its walk: host paths become the list lines they name on this drive, and those not below
// the root are dropped, since an exclusion only works below a drive's root. Literal names and
// host paths are found by the folder's name in one lookup, however many there are; patterns
// with wildcards as WildcardRules finds them.
class FolderExclusions {
public:
    // Leaves out the hidden folders only, as a scan without rules does.
    FolderExclusions() = default;

    // rules below the drive whose root line is rootLine ("C:\") and whose directory is each of
    // roots (as named, and as reached through links).
    FolderExclusions(const ExclusionRules& rules, std::string_view rootLine,
        const std::vector<std::string>& roots);

    // Whether the subfolder name of the folder whose list line is parentLine gets a line of its
    // own; separator is 0 below a root line, which already ends in a backslash. The last rule
    // that names the folder decides; without one, a name that begins with a full stop is out.
    // An empty name, which only a broken filesystem gives, is out.
    bool admits(std::string_view parentLine, std::size_t separator, std::string_view name) const
    {
        if (m_named.empty() && m_wildcards.empty())
            return !name.empty() && name.front() != '.';
        return decide(parentLine, separator, name);
    }

private:
    using Match = WildcardRules::Match;
    struct HostPath {
        std::string parentLine; // the list line of the folder's parent
        Match match;
    };
    // The rules that name a folder by its whole name.
    struct Named {
        bool literal = false; // a name rule without wildcards, in literalMatch
        Match literalMatch {};
        std::vector<HostPath> paths;
    };

    void addPath(const ExclusionRules::Rule& rule, Match match, std::string_view rootLine,
        const std::vector<std::string>& roots);
    Named& named(std::string_view name);
    bool decide(std::string_view parentLine, std::size_t separator, std::string_view name) const;

    std::unordered_map<std::string, Named, StringViewHash, std::equal_to<>> m_named;
    // Most names are none of m_named's: their length or first byte tells so before any hash.
    std::uint64_t m_namedLengths = 0; // bit min(length, 63)
    std::uint64_t m_namedFirstBytes[4] = {};
    KeyFilter m_namedFilter; // and most of the rest before the map is asked
    WildcardRules m_wildcards;
};

} // namespace tolm
