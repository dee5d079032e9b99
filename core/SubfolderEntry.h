#pragma once

#include "DirectoryReader.h"
#include "ListLine.h"

#include <cstddef>

namespace tolm {

// Whether an entry that reader listed is a subfolder with a list line of its own (see
// mayHaveFolderLine); an entry of unknown kind is looked at, without following a link, only when
// its name passes.
inline bool isSubfolderWithLine(const DirectoryReader& reader, const DirectoryReader::Entry& entry,
    std::size_t lineLength, std::size_t separator, std::size_t maxLength)
{
    return entry.kind != DirectoryReader::Kind::Other
        && mayHaveFolderLine(entry.name, lineLength, separator, maxLength)
        && reader.resolve(entry) == DirectoryReader::Kind::Directory;
}

} // namespace tolm
