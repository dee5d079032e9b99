#pragma once

#include "DirectoryReader.h"
#include "ListLine.h"

#include <cstddef>

namespace tolm {

// Whether an entry that reader listed, in a folder whose list line is lineLength long, is a
// subfolder with a folder line of its own: hidden entries, names that cannot stand in a line and
// lines past maxLength are left out. separator is 0 below a root line, which already ends in a
// backslash. An entry of unknown kind is looked at, without following a link, only when its name
// passes.
inline bool isSubfolderWithLine(const DirectoryReader& reader, const DirectoryReader::Entry& entry,
    std::size_t lineLength, std::size_t separator, std::size_t maxLength)
{
    return entry.kind != DirectoryReader::Kind::Other && entry.name.front() != '.'
        && lineLength + separator + entry.name.size() <= maxLength && fitsInListLine(entry.name)
        && reader.resolve(entry) == DirectoryReader::Kind::Directory;
}

} // namespace tolm
