#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolm {

// The mounts of this process's namespace, as /proc/self/mountinfo lists them, read by libmount.
class MountTable {
public:
    struct Mount {
        std::string mountPoint;
        std::string root; // the part of the source filesystem seen here ("/" unless a bind)
        std::string fsType;
        std::string source;
        unsigned major = 0;
        unsigned minor = 0;
        std::string uuid; // of a block device that udev names in /dev/disk/by-uuid; else empty
    };

    // Reads /proc/self/mountinfo, with the UUIDs that /dev/disk/by-uuid gives; an unreadable
    // table gives an empty one.
    static MountTable read();

    // Parses mountinfo text; malformed lines are left out (libmount takes the format from the
    // first line, so text that does not begin with a mountinfo line reads as empty).
    static MountTable parse(std::string_view text);

    const std::vector<Mount>& mounts() const { return m_mounts; }

    // The mount that holds path (the last mounted one with the longest mount point that is a
    // prefix of path at a component boundary), or nullptr for an empty table.
    const Mount* containing(std::string_view path) const;

    // Mount points strictly below root, sorted; a walk of root must not descend into them.
    std::vector<std::string> mountPointsBelow(std::string_view root) const;

    // True for proc, sysfs, tmpfs, cgroup, overlay and the other filesystems that libmount
    // counts as pseudo, and for software images (squashfs, erofs): none holds user data.
    static bool isPseudoFileSystem(std::string_view fsType);

    // True for nfs, cifs, sshfs and the other filesystems of another machine.
    static bool isNetworkFileSystem(std::string_view fsType);

    // True when path equals prefix or lies below it.
    static bool isAtOrBelow(std::string_view path, std::string_view prefix);

private:
    std::vector<Mount> m_mounts;
};

} // namespace tolm
