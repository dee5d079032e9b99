#pragma once

#include <sys/types.h>

namespace tolm {

class Directory;

// Tells from a subfolder's link count, without opening it, that it has no subfolders of its own,
// on the filesystems whose link counts are known to count subfolders (ext2, ext3, ext4, tmpfs).
// Elsewhere (btrfs and overlays count none, a FUSE filesystem may say anything) it tells nothing.
class LeafFolderProbe {
public:
    // For the walk of the filesystem that root is on; mount points below it are listed, not
    // entered, whichever way a probe goes.
    explicit LeafFolderProbe(const Directory& root);

    bool works() const { return m_works; }

    enum class Result {
        Unknown, // not told: open it
        Leaf, // a folder without subfolders that the process may search: its line is all
        Unsearchable, // a folder without subfolders that the process may not search: no line
        MountRoot, // another filesystem is mounted there: its line, and nothing below
    };

    // What name in parent is, for a folder, not a link, that the probe can tell; Unknown for
    // anything else and where it cannot tell. Never triggers an automount.
    Result probe(const Directory& parent, const char* name) const;

    // Makes probes tell nothing, for tests of the walk without them.
    static void refuseForTesting(bool refuse);

private:
    bool m_works = false;
    uid_t m_user = 0;
};

} // namespace tolm
