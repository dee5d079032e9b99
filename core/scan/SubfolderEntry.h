#pragma once

#include "DirectoryReader.h"
#include "FolderExclusions.h"
#include "ListLine.h"

#include <cstddef>
#include <string_view>

namespace tolm {

// Whether an entry that reader listed, in the folder whose list line is parentLine, is a
// subfolder with a folder line of its own: names that cannot stand in a line, lines past
// maxLength and what exclusions leave out (the hidden folders among them) get none. separator
// is 0 below a root line, which already ends in a backslash. An entry of unknown kind is looked
// at, without following a link, only when its name passes.
inline bool isSubfolderWithLine(const DirectoryReader& reader, const DirectoryReader::Entry& entry,
    std::string_view parentLine, std::size_t separator, std::size_t maxLength,
    const FolderExclusions& exclusions)
{
    return entry.kind != DirectoryReader::Kind::Other
        && parentLine.size() + separator + entry.name.size() <= maxLength
        && fitsInListLine(entry.name) && exclusions.admits(parentLine, separator, entry.name)
        && reader.resolve(entry) == DirectoryReader::Kind::Directory;
}

} // namespace tolm
