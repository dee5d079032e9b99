/*
 * Answers what kind of drive a letter is and how much space it has. Letters resolve through m_now,
 * a snapshot derived from m_drives and the mount table at construction and at each reread(), while
 * type() classifies the directory against a freshly read table.
 */
#include "SystemDriveInfo.h"

#include "AtomicFile.h"
#include "IoError.h"
#include "MountTable.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <sys/statvfs.h>

namespace tolm {

namespace {

bool flagSet(const std::string& path)
{
    std::string text;
    try {
        return readWholeFile(path, text) && !text.empty() && text[0] == '1';
    } catch (const IoError&) {
        // A flag that cannot be read counts as not set, so the caller falls through to Fixed.
        return false;
    }
}

} // namespace

SystemDriveInfo::SystemDriveInfo(DriveMap drives)
    : m_drives(std::move(drives))
    , m_now(m_drives.withNewDrives(MountTable::read()))
{ }

void SystemDriveInfo::reread() const
{
    // m_drives comes first, since m_now is rebuilt from it.
    m_drives.reread();
    m_now = m_drives.withNewDrives(MountTable::read());
}

std::optional<DriveSpace> SystemDriveInfo::space(char letter) const
{
    std::optional<std::string> root = m_now.root(letter);
    struct statvfs st;
    if (!root || ::statvfs(root->c_str(), &st) != 0)
        return std::nullopt;
    // Block counts are in f_frsize units: 1000 blocks of 4096 give 4096000 bytes. Widening before
    // the multiplication avoids overflow where the counts are 32 bits.
    std::uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    return DriveSpace { std::uint64_t(st.f_bavail) * unit, std::uint64_t(st.f_blocks) * unit };
}

DriveType SystemDriveInfo::type(char letter) const
{
    std::optional<std::string> root = m_now.root(letter);
    return root ? typeOf(*root, MountTable::read()) : DriveType::Fixed;
}

DriveType SystemDriveInfo::typeOf(
    const std::string& directory, const MountTable& mounts, const std::string& sysBlock)
{
    const MountTable::Mount* mount = mounts.containing(directory);
    if (!mount)
        return DriveType::Fixed;
    if (mount->fsType == "iso9660" || mount->fsType == "udf")
        return DriveType::CdRom;
    if (MountTable::isNetworkFileSystem(mount->fsType))
        return DriveType::Remote;
    if (MountTable::isAtOrBelow(mount->mountPoint, "/media")
        || MountTable::isAtOrBelow(mount->mountPoint, "/run/media"))
        return DriveType::Removable;
    // A partition has no flag of its own; its disk, one level up, has.
    std::string device
        = sysBlock + "/" + std::to_string(mount->major) + ":" + std::to_string(mount->minor);
    // The number is a symbolic link, so the kernel resolves ".." from its target: 8:17 leads to
    // sdb/sdb1, and its parent is sdb.
    if (flagSet(device + "/removable") || flagSet(device + "/../removable"))
        return DriveType::Removable;
    return DriveType::Fixed;
}

} // namespace tolm
