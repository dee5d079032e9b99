#pragma once

#include <cstdint>
#include <optional>

namespace tolm {

enum class DriveType { Fixed, Removable, Remote, CdRom };

struct DriveSpace {
    std::uint64_t freeBytes = 0;
    std::uint64_t totalBytes = 0;
};

// Type and space of the drive behind a letter (C to Z). The real backend reads the drive map,
// the mount table and statvfs; tests use FakeDriveInfo.
class DriveInfo {
public:
    virtual ~DriveInfo() = default;

    // Free and total bytes of the drive's root, or nothing when there is no readable drive.
    virtual std::optional<DriveSpace> space(char letter) const = 0;

    virtual DriveType type(char letter) const = 0;

    // Looks at the drives again before a report: drives come and go while the program runs.
    virtual void reread() const { }
};

} // namespace tolm
