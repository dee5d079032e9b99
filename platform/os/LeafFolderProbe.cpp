#include "LeafFolderProbe.h"

#include "Directory.h"

#include <algorithm>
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
{
    if (!m_works)
        return;
    m_groups.push_back(::getegid());
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> more(static_cast<std::size_t>(count));
        const int got = ::getgroups(count, more.data());
        if (got > 0)
            m_groups.insert(m_groups.end(), more.begin(), more.begin() + got);
    }
}

bool LeafFolderProbe::inGroup(gid_t group) const
{
    return std::find(m_groups.begin(), m_groups.end(), group) != m_groups.end();
}

bool LeafFolderProbe::isLeaf(const Directory& parent, const char* name) const
{
    if (!m_works)
        return false;
    constexpr unsigned wanted = STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_UID | STATX_GID;
    struct statx st { };
    // A trigger of an automount is not to mount a filesystem that the walk would not enter.
    if (::statx(parent.fd(), name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, wanted, &st) != 0
        || (st.stx_mask & wanted) != wanted || !S_ISDIR(st.stx_mode) || st.stx_nlink != 2)
        return false;
    // The class of the mode that the system checks the process against: a folder that it may
    // read is opened, one that it may only enter keeps its line; one refused both is left to
    // the open, which tells best.
    unsigned bits;
    if (st.stx_uid == m_user)
        bits = st.stx_mode >> 6;
    else if (inGroup(st.stx_gid))
        bits = st.stx_mode >> 3;
    else
        bits = st.stx_mode;
    return (bits & 05) != 0;
}

void LeafFolderProbe::refuseForTesting(bool refuse)
{
    refused.store(refuse);
}

} // namespace tolm
