/*
 * Translates the rules once for each drive, so that the walk only has to compare text. Path rules
 * become whole list lines and the others become patterns, all in the order of the original lines.
 * decide goes through them from the last to the first, stops at the first match and changes
 * nothing.
 */
#include "FolderExclusions.h"

#include <algorithm>

namespace tolm {

FolderExclusions::FolderExclusions(
    const ExclusionRules& rules, std::string_view rootLine, const std::vector<std::string>& roots)
{
    for (const ExclusionRules::Rule& rule : rules.rules()) {
        if (rule.kind != ExclusionRules::Kind::Path) {
            m_rules.push_back({ rule.kind, NamePattern(rule.text), {} });
            continue;
        }
        std::vector<std::string> lines;
        for (const std::string& root : roots) {
            const std::string below = root == "/" ? root : root + '/';
            // The slash at the end of below keeps "/srv2/a" from counting as below "/srv", and the
            // size test drops a rule that names the root itself.
            if (rule.text.size() <= below.size() || !rule.text.starts_with(below))
                continue;
            std::string relative = rule.text.substr(below.size());
            // A name with a backslash never gets a line, so neither can such a path.
            if (relative.find('\\') != std::string::npos)
                continue;
            std::replace(relative.begin(), relative.end(), '/', '\\');
            // With the root "/srv" and the root line "C:\", the rule "/srv/a/b" becomes "C:\a\b".
            std::string line = std::string(rootLine) + relative;
            if (std::find(lines.begin(), lines.end(), line) == lines.end())
                lines.push_back(std::move(line));
        }
        for (std::string& line : lines)
            m_rules.push_back({ rule.kind, NamePattern({}), std::move(line) });
    }
}

bool FolderExclusions::decide(
    std::string_view parentLine, std::size_t separator, std::string_view name) const
{
    const bool hidden = name.front() == '.';
    // Comes before the rules, so that no let-in pattern can send the walk back into the same
    // folder or its parent.
    if (name == "." || name == "..")
        return false;
    const std::size_t length = parentLine.size() + separator + name.size();
    for (auto rule = m_rules.rbegin(); rule != m_rules.rend(); ++rule) {
        switch (rule->kind) {
        case ExclusionRules::Kind::Path:
            // Compares in pieces to spare joining the strings for every folder: "C:\a", a
            // separator of 1 and "b" make the length 6 of "C:\a\b".
            if (rule->line.size() == length && std::string_view(rule->line).ends_with(name)
                && std::string_view(rule->line).starts_with(parentLine)
                && (!separator || rule->line[parentLine.size()] == '\\'))
                return false;
            break;
        case ExclusionRules::Kind::Name:
            if (rule->pattern.matches(name))
                return false;
            break;
        case ExclusionRules::Kind::LetIn:
            if (rule->pattern.matches(name))
                return true;
            break;
        }
    }
    return !hidden;
}

} // namespace tolm
