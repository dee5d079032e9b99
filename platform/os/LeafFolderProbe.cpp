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

bool LeafFolderProbe::isLeaf(const Directory& parent, const char* name) const
{
    if (!m_works)
        return false;
    constexpr unsigned wanted = STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_UID;
    struct statx st { };
    // A trigger of an automount is not to mount a filesystem that the walk would not enter.
    if (::statx(parent.fd(), name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, wanted, &st) != 0
        || (st.stx_mask & wanted) != wanted || !S_ISDIR(st.stx_mode) || st.stx_nlink != 2)
        return false;
    // A folder that the process may read is opened, one that it may only enter keeps its line.
    // For its owner the owner's bits tell; for anyone else an access list or a privilege may
    // tell otherwise than the bits, so the system is asked. Anything else is left to the open.
    if (st.stx_uid == m_user)
        return (st.stx_mode & (S_IRUSR | S_IXUSR)) != 0;
    return ::faccessat(parent.fd(), name, R_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
}

void LeafFolderProbe::refuseForTesting(bool refuse)
{
    refused.store(refuse);
}

} // namespace tolm
