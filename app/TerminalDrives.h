#pragma once

#include <optional>
#include <string>

namespace tolm {

class DriveMap;
class MountTable;
class StoredDriveMap;

// The drives word: the map in force and the one the directory list was written with.
class TerminalDrives {
public:
    // The report, one line a letter under each heading: the letter, its directory and the
    // filesystem there (in table for the map in force, as stored for the list's); a letter of
    // the list whose filesystem has gone says so. written is none for a list of an older
    // version (listExists) or for no list at all.
    static std::string report(const DriveMap& inForce, const std::optional<StoredDriveMap>& written,
        const MountTable& table, bool listExists);
};

} // namespace tolm
