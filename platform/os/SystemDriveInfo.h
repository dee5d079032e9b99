#pragma once

#include "DriveInfo.h"
#include "DriveMap.h"

#include <string>

namespace tolm {

class MountTable;

// Drive type and space from the drive map, the mount table (read at each call, as drives come
// and go) and statvfs.
class SystemDriveInfo : public DriveInfo {
public:
    explicit SystemDriveInfo(DriveMap drives);

    std::optional<DriveSpace> space(char letter) const override;
    DriveType type(char letter) const override;
    void reread() const override; // the drive map, when it follows the mount table

    // The type of a directory under a given mount table; sysBlock is the sysfs tree of block
    // devices by number (/sys/dev/block), where the removable flag lies.
    static DriveType typeOf(const std::string& directory, const MountTable& mounts,
        const std::string& sysBlock = "/sys/dev/block");

private:
    DriveMap m_drives;
    mutable DriveMap m_now; // m_drives with the filesystems mounted since the list was written
};

} // namespace tolm
