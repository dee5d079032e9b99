#pragma once

#include <cstdint>
#include <map>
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
};

// Test fake: drives are what the test puts in; every other letter has no drive and is Fixed.
class FakeDriveInfo : public DriveInfo {
public:
    struct Drive {
        DriveType type = DriveType::Fixed;
        std::optional<DriveSpace> space;
    };

    void set(char letter, DriveType type, std::optional<DriveSpace> space)
    {
        m_drives[letter] = { type, space };
    }

    std::optional<DriveSpace> space(char letter) const override
    {
        auto it = m_drives.find(letter);
        return it == m_drives.end() ? std::nullopt : it->second.space;
    }

    DriveType type(char letter) const override
    {
        auto it = m_drives.find(letter);
        return it == m_drives.end() ? DriveType::Fixed : it->second.type;
    }

private:
    std::map<char, Drive> m_drives;
};

} // namespace tolm
