/*
 * Turns the mount points below a drive's directory into list lines once, in the constructor, and
 * afterwards only searches them. Both queries are binary searches, so they rely on the
 * constructor's sort and on plain byte order: a line that differs in letter case is not found.
 */
#include "MountLines.h"

#include "FileSystem.h"
#include "MountTable.h"

#include <algorithm>

namespace tolm {

MountLines::MountLines(const MountTable& mounts, std::string_view rootLine, const std::string& root)
{
    // The mount table names real paths; the drive's directory may be reached through a link.
    const std::string realRoot = canonicalPath(root);
    for (const std::string& mountPoint : mounts.mountPointsBelow(realRoot)) {
        std::string relative = mountPoint.substr(realRoot == "/" ? 1 : realRoot.size() + 1);
        std::replace(relative.begin(), relative.end(), '/', '\\');
        m_lines.push_back(std::string(rootLine) + relative);
    }
    std::sort(m_lines.begin(), m_lines.end());
}

bool MountLines::isMountPoint(const std::string& line, bool& nearMount) const
{
    auto it = std::lower_bound(m_lines.begin(), m_lines.end(), line);
    if (it != m_lines.end() && *it == line)
        return true;
    // The added backslash keeps "C:\ab" from counting as below "C:\a". nearMount is written only
    // on this path, not when true is returned.
    const std::string below = line + '\\';
    it = std::lower_bound(it, m_lines.end(), below);
    nearMount = it != m_lines.end() && it->starts_with(below);
    return false;
}

bool MountLines::isAtOrBelowOne(std::string_view line) const
{
    if (m_lines.empty())
        return false;
    // Each folder on the way down from the root line, the line itself last.
    for (std::size_t end = line.find('\\'); end != std::string_view::npos || !line.empty();) {
        const std::size_t length = end == std::string_view::npos ? line.size() : end;
        const std::string_view prefix = line.substr(0, length);
        // For "C:\a\b" the prefixes are "C:", "C:\a" and "C:\a\b"; the size test skips the bare
        // drive or root.
        if (prefix.size() > 3 && std::binary_search(m_lines.begin(), m_lines.end(), prefix))
            return true;
        if (end == std::string_view::npos)
            break;
        end = line.find('\\', end + 1);
    }
    return false;
}

} // namespace tolm
