#include "LeafFolderProbe.h"

#include "Directory.h"

#include <atomic>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace tolm {

namespace {

std::atomic<bool> refused { false };

bool countsSubfolders(const Directory& root)
{
    struct statfs fs { };
    if (::fstatfs(root.fd(), &fs) != 0)
        return false;
    // ext2, ext3 and ext4 share the magic; ext4 says 1 past 65,000 subfolders, never 2.
    return fs.f_type == EXT4_SUPER_MAGIC || fs.f_type == TMPFS_MAGIC;
}

} // namespace

LeafFolderProbe::LeafFolderProbe(const Directory& root)
    : m_works(!refused.load() && root.isOpen() && countsSubfolders(root))
    , m_user(::geteuid())
{ }

LeafFolderProbe::Result LeafFolderProbe::probe(const Directory& parent, const char* name) const
{
    if (!m_works)
        return Result::Unknown;
    constexpr unsigned wanted = STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_UID;
    struct statx st { };
    // A trigger of an automount is not to mount a filesystem that the walk would not enter.
    if (::statx(parent.fd(), name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, wanted, &st) != 0
        || (st.stx_mask & wanted) != wanted || !S_ISDIR(st.stx_mode))
        return Result::Unknown;
    // Mounted since the walk read the mount table: the link count is the other filesystem's.
    if ((st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0
        && (st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0)
        return Result::MountRoot;
    if (st.stx_nlink != 2)
        return Result::Unknown;
    // A folder gets its line when the process may change into it. The owner's bits tell when
    // they grant it; otherwise an access list or a privilege may tell otherwise than the bits,
    // so the system is asked.
    if (st.stx_uid == m_user && (st.stx_mode & S_IXUSR) != 0)
        return Result::Leaf;
    return ::faccessat(parent.fd(), name, X_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0
        ? Result::Leaf
        : Result::Unsearchable;
}

void LeafFolderProbe::refuseForTesting(bool refuse)
{
    refused.store(refuse);
}

} // namespace tolm
