#pragma once

#include "DriveInfo.h"

#include <map>

namespace tolm {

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

    void reread() const override { ++m_rereads; }
    int rereads() const { return m_rereads; }

private:
    std::map<char, Drive> m_drives;
    mutable int m_rereads = 0;
};

} // namespace tolm
