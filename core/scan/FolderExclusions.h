#pragma once

#include "ExclusionRules.h"
#include "NamePattern.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolm {

// The exclusion rules as they apply below one drive's root, made to be asked about every folder
// of its walk: host paths become the list lines they name on this drive, and those not below
// the root are dropped, since an exclusion only works below a drive's root.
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
    bool admits(std::string_view parentLine, std::size_t separator, std::string_view name) const
    {
        if (m_rules.empty())
            return name.front() != '.';
        return decide(parentLine, separator, name);
    }

private:
    struct Rule {
        ExclusionRules::Kind kind;
        NamePattern pattern; // Name and LetIn
        std::string line; // Path: the list line
    };

    bool decide(std::string_view parentLine, std::size_t separator, std::string_view name) const;

    std::vector<Rule> m_rules;
};

} // namespace tolm
