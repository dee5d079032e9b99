#pragma once

#include "MountTable.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolm {

class DriveMap;

// The drive map that the directory list was written with, kept beside it (tolmwin.drives): each
// letter's directory and what identified the filesystem there, so that a letter whose
// filesystem has gone names nothing rather than folders of another one.
class StoredDriveMap {
public:
    struct Drive {
        char letter = 0; // A to Z
        std::string directory;
        // What held the directory when the list was written: its mount point, the part of the
        // filesystem seen there, its type, source and UUID. Empty when nothing did.
        MountTable::Mount fileSystem;
    };

    static constexpr const char* FileName = "tolmwin.drives";
    static std::string pathIn(const std::string& windowsDirectory);

    // The stored map; nothing when there is none (a list of an older version). Lines that
    // cannot be read are left out. Throws IoError when the file is there but cannot be read.
    static std::optional<StoredDriveMap> read(const std::string& windowsDirectory);

    // Every letter of map, with the filesystem that holds its directory in table.
    static StoredDriveMap of(const DriveMap& map, const MountTable& table);

    // Writes the file as the list is replaced: a temporary file renamed over it. Throws
    // IoError, the old file whole.
    void write(const std::string& windowsDirectory) const;

    std::string text() const;
    static StoredDriveMap parse(std::string_view text);

    const std::vector<Drive>& drives() const { return m_drives; }
    const Drive* find(char letter) const;
    // Puts drive in place of the one of its letter, or adds it.
    void put(Drive drive);

    // Whether the filesystem that held the drive's directory is still there in table: the same
    // mount point, part and type, and the same UUID where both are known, else the same source.
    // Looks at the table alone, never at the directory.
    static bool inPlace(const Drive& drive, const MountTable& table);

    // Whether a and b are one filesystem, wherever mounted: the same UUID where both are known,
    // else the same source, type, part and mount point.
    static bool sameFileSystem(const MountTable::Mount& a, const MountTable::Mount& b);

    // "ext4 /dev/sdb1 at /media/stick", with the UUID when known; "nothing mounted" for none.
    static std::string describe(const MountTable::Mount& fileSystem);

private:
    std::vector<Drive> m_drives; // by letter
};

} // namespace tolm
