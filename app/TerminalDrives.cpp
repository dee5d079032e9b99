/*
 * Builds the drives report as one string: the map in force, then the map the directory list was
 * written with. The first is turned into the stored form, so that both go through the same line
 * format.
 */
#include "TerminalDrives.h"

#include "DriveMap.h"
#include "MountTable.h"
#include "StandardError.h"
#include "StoredDriveMap.h"

namespace tolm {

namespace {

std::string driveLine(const StoredDriveMap::Drive& drive)
{
    return std::string { drive.letter, ':', ' ', ' ' } + printable(drive.directory) + "  ("
        + StoredDriveMap::describe(drive.fileSystem) + ")\n";
}

} // namespace

std::string TerminalDrives::report(const DriveMap& inForce,
    const std::optional<StoredDriveMap>& written, const MountTable& table, bool listExists)
{
    std::string out = "In force, from " + inForce.origin() + ":\n";
    const StoredDriveMap now = StoredDriveMap::of(inForce, table);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        // A letter that is neither found nor gone adds no line.
        if (const StoredDriveMap::Drive* drive = now.find(letter))
            out += driveLine(*drive);
        else if (std::string gone = inForce.goneText(letter); !gone.empty())
            out += std::string { letter, ':', ' ', ' ' }
                + "nothing: its filesystem is no longer there (it was " + gone + ")\n";
    }
    // Once both tests on written have failed it holds a value, so the last branch may use it; a
    // stored map is shown whatever listExists says.
    if (!listExists && !written) {
        out += "There is no directory list yet (tolmwin scanall).\n";
    } else if (!written) {
        out += "The directory list was written without its drive letters (by an older version):"
               " it takes those in force.\n";
    } else {
        out += "The directory list was written with:\n";
        for (const StoredDriveMap::Drive& drive : written->drives())
            out += driveLine(drive);
    }
    return out;
}

} // namespace tolm
