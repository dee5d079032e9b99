#include "SystemDirectorySearch.h"

#include "Directory.h"
#include "DirectoryReader.h"

#include <memory>

namespace tolm {

namespace {

constexpr std::size_t BufferSize = 256 * 1024;

bool isDotOrDotDot(std::string_view name)
{
    return name == "." || name == "..";
}

// The final component must not be a link: the list names real folders, and a link put in place
// since the scan would have us report another folder's entries under this path. A drive root
// itself may be reached through a link, as the scanner enters it. (openat ignores the parent
// for an absolute path, which every host path is, so an unopened parent serves.)
Directory openFolder(const std::string& hostPath, bool driveRoot)
{
    return driveRoot ? Directory::open(hostPath) : Directory::openAt(Directory(), hostPath.c_str());
}

} // namespace

bool SystemDirectorySearch::search(
    const std::string& hostPath, bool driveRoot, const EntryCallback& onEntry)
{
    Directory folder = openFolder(hostPath, driveRoot);
    if (!folder.isOpen())
        return false;
    // The system lists "." and ".." wherever its hash order puts them; they are reported first,
    // as the user expects of every folder.
    if (!driveRoot && (!onEntry(".") || !onEntry("..")))
        return true;
    thread_local std::unique_ptr<char[]> buffer(new char[BufferSize]);
    DirectoryReader reader(folder, buffer.get(), BufferSize);
    DirectoryReader::Entry entry;
    while (reader.next(entry)) {
        if (!isDotOrDotDot(entry.name) && !onEntry(entry.name))
            break;
    }
    return true;
}

} // namespace tolm
