#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolm {

class MountTable;

// The mount points of other filesystems below one drive's directory, as list lines of that
// drive: what a scan of the drive gives a line and never enters, and what a search of its
// folders passes over (their files are the other filesystem's, and a stalled one would hang).
class MountLines {
public:
    MountLines() = default;

    // The mount points of mounts below root, the directory of the drive whose root line is
    // rootLine ("C:\"); root may be reached through links.
    MountLines(const MountTable& mounts, std::string_view rootLine, const std::string& root);

    bool empty() const { return m_lines.empty(); }

    // Whether line is one of them, and in nearMount whether one lies further below it, so that
    // only folders on the way to a mount point are ever compared.
    bool isMountPoint(const std::string& line, bool& nearMount) const;

    // Whether line is one of them or lies below one.
    bool isAtOrBelowOne(std::string_view line) const;

private:
    std::vector<std::string> m_lines; // sorted
};

} // namespace tolm
