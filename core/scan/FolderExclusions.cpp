/*
 * Compiles the rules into lookups by folder name for one drive, so that a walk can decide on each
 * folder from its name and its parent's list line. The constructor numbers the rules in order and
 * files them as exact names, as paths under their last component, or as wildcards. decide()
 * consults all three, and the highest number among the matches wins. The tables are completed at
 * the end of construction and decide() only reads them.
 */
#include "FolderExclusions.h"

#include <algorithm>

namespace tolm {

namespace {

bool isLetIn(ExclusionRules::Kind kind)
{
    return kind == ExclusionRules::Kind::LetIn || kind == ExclusionRules::Kind::LetInPath;
}

} // namespace

FolderExclusions::FolderExclusions(
    const ExclusionRules& rules, std::string_view rootLine, const std::vector<std::string>& roots)
{
    std::size_t order = 0;
    for (const ExclusionRules::Rule& rule : rules.rules()) {
        const Match match { order++, isLetIn(rule.kind) };
        if (rule.kind == ExclusionRules::Kind::Path || rule.kind == ExclusionRules::Kind::LetInPath)
            addPath(rule, match, rootLine, roots);
        else if (rule.text.find_first_of("*?") != std::string::npos)
            m_wildcards.add(rule.text, match);
        else {
            // Rules arrive in ascending order, so overwriting keeps the last: "build" followed by
            // "!build" leaves the name let in.
            Named& entry = named(rule.text);
            entry.literal = true;
            entry.literalMatch = match;
        }
    }
    m_wildcards.finish();
    m_namedFilter.build(m_named);
}

FolderExclusions::Named& FolderExclusions::named(std::string_view name)
{
    // One bit per length, with 63 and longer sharing the last; "tmp" sets bit 3. decide() must
    // compute both masks in the same way, or entries would be missed.
    m_namedLengths |= std::uint64_t(1) << std::min<std::size_t>(name.size(), 63);
    const unsigned char first = static_cast<unsigned char>(name.front());
    m_namedFirstBytes[first >> 6] |= std::uint64_t(1) << (first & 63);
    return m_named[std::string(name)];
}

void FolderExclusions::addPath(const ExclusionRules::Rule& rule, Match match,
    std::string_view rootLine, const std::vector<std::string>& roots)
{
    std::vector<std::string> lines;
    for (const std::string& root : roots) {
        // The added slash keeps root "/srv" from claiming "/srvdata". A rule that names a root
        // itself is skipped by the size test.
        const std::string below = root == "/" ? root : root + '/';
        if (rule.text.size() <= below.size() || !rule.text.starts_with(below))
            continue;
        std::string relative = rule.text.substr(below.size());
        // A name with a backslash never gets a line, so neither can such a path.
        if (relative.find('\\') != std::string::npos)
            continue;
        std::replace(relative.begin(), relative.end(), '/', '\\');
        // With root line "C:\" and root "/srv", "/srv/docs/work" becomes "C:\docs\work", filed
        // under "work" with parent "C:\docs".
        std::string line = std::string(rootLine) + relative;
        if (std::find(lines.begin(), lines.end(), line) != lines.end())
            continue;
        const std::size_t cut = line.rfind('\\');
        // Below the root line, which ends in its own backslash, the parent is the root line.
        const std::string parent
            = cut < rootLine.size() ? std::string(rootLine) : line.substr(0, cut);
        named(std::string_view(line).substr(cut + 1)).paths.push_back({ parent, match });
        lines.push_back(std::move(line));
    }
}

bool FolderExclusions::decide(std::string_view parentLine, std::size_t, std::string_view name) const
{
    if (name.empty() || name == "." || name == "..")
        return false;
    bool found = false;
    Match best {};
    const unsigned char first = static_cast<unsigned char>(name.front());
    // Cheap tests before the map lookup: a clear bit proves the name absent, a set one only makes
    // it possible.
    if ((m_namedLengths >> std::min<std::size_t>(name.size(), 63) & 1)
        && (m_namedFirstBytes[first >> 6] >> (first & 63) & 1) && m_namedFilter.mayHold(name)) {
        const auto entry = m_named.find(name);
        if (entry != m_named.end()) {
            if (entry->second.literal) {
                best = entry->second.literalMatch;
                found = true;
            }
            for (const HostPath& path : entry->second.paths) {
                // Order is compared first, so the parent strings are compared only for a rule that
                // could still win.
                if ((!found || path.match.order > best.order) && path.parentLine == parentLine) {
                    best = path.match;
                    found = true;
                }
            }
        }
    }
    m_wildcards.latest(name, found, best);
    // True means the folder is listed. Without a matching rule, names that begin with a dot are
    // left out, so ".config" needs a line such as "!.config".
    return found ? best.letIn : name.front() != '.';
}

} // namespace tolm
