#pragma once

#include "DirectoryReader.h"
#include "FolderExclusions.h"
#include "LeftOutFolders.h"
#include "ListLine.h"

#include <cstddef>
#include <string_view>

namespace tolm {

// Whether an entry that reader listed, in the folder whose list line is parentLine, is a
// subfolder with a folder line of its own: names that cannot stand in a line, lines past
// maxLength and what exclusions leave out (the hidden folders among them) get none, and a
// subfolder left out for its name or its length alone goes into leftOut, when given. separator
// is 0 below a root line, which already ends in a backslash. An entry of unknown kind is looked
// at, without following a link, only when the exclusions admit it.
inline bool isSubfolderWithLine(const DirectoryReader& reader, const DirectoryReader::Entry& entry,
    std::string_view parentLine, std::size_t separator, std::size_t maxLength,
    const FolderExclusions& exclusions, LeftOutFolders* leftOut = nullptr)
{
    // An empty name (a damaged filesystem gives them) is passed over before the exclusions,
    // which look at its first byte.
    if (entry.kind == DirectoryReader::Kind::Other || entry.name.empty()
        || !exclusions.admits(parentLine, separator, entry.name))
        return false;
    const bool fits = fitsInListLine(entry.name);
    const bool tooLong = parentLine.size() + separator + entry.name.size() > maxLength;
    if (fits && !tooLong)
        return reader.resolve(entry) == DirectoryReader::Kind::Directory;
    if (leftOut && reader.resolve(entry) == DirectoryReader::Kind::Directory)
        leftOut->add(
            fits ? LeftOutFolders::Why::Length : LeftOutFolders::Why::Name, parentLine, entry.name);
    return false;
}

} // namespace tolm
