#pragma once

#include "Directory.h"
#include "IoError.h"
#include "LeafFolderProbe.h"
#include "OpenSubfolder.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace tolm {

// What a walk does with a subfolder that has a line of its own (isSubfolderWithLine).
enum class SubfolderVisit {
    Leave, // no line: it may not be searched, or it is gone
    LineOnly, // its line and nothing below it
    Enter, // opened: its line once its listing has not failed, and its subfolders
};

// The one decision that both walks make for each subfolder with a line, in this order: a mount
// point of another filesystem (mountPoint, from the mount table read at the scan's start) gets
// its line with no call on it, so that no automount fires and no stalled filesystem is
// reached; then the probe (probe(), from the link count) may tell its answer without an open;
// else it is opened (as openSubfolder, with freeDescriptors and canEnter) into child, which
// must also be a folder that the process may search (the owner's execute bit, else canEnter()).
template <typename Probe, typename Open, typename FreeDescriptors, typename CanEnter>
SubfolderVisit visitSubfolder(bool mountPoint, Probe probe, Open open,
    FreeDescriptors freeDescriptors, CanEnter canEnter, std::string_view parentLine,
    Directory& child)
{
    using Result = LeafFolderProbe::Result;
    child = Directory();
    if (mountPoint)
        return SubfolderVisit::LineOnly;
    switch (probe()) {
    case Result::Leaf:
    case Result::MountRoot:
        return SubfolderVisit::LineOnly;
    case Result::Unsearchable:
        return SubfolderVisit::Leave;
    case Result::Unknown:
        break;
    }
    bool lineOnly = false;
    child = openSubfolder(open, freeDescriptors, canEnter, parentLine, lineOnly);
    if (!child.isOpen())
        return lineOnly ? SubfolderVisit::LineOnly : SubfolderVisit::Leave;
    // A folder that may be read but not searched opens all the same; a user could not change
    // into it.
    const Directory::Standing standing = child.standing();
    if (!standing.maySearch && !canEnter()) {
        child = Directory();
        return SubfolderVisit::Leave;
    }
    if (standing.mountRoot) { // mounted since the mount table was read
        child = Directory();
        return SubfolderVisit::LineOnly;
    }
    return SubfolderVisit::Enter;
}

// After the listing of the folder at line failed with err (DirectoryReader::error()): a want of
// resources stops the scan, as it does for an open, since a subtree left out would go
// unnoticed; a folder that is gone is left out quietly; any other failure (EIO on a damaged
// disk, ESTALE, EUCLEAN) leaves the folder out with its subtree and is told to unreadable.
template <typename Unreadable>
void listingFailed(int err, const std::string& line, const Unreadable& unreadable)
{
    if (err == EMFILE || err == ENFILE || err == ENOMEM)
        throw IoError("Cannot scan " + line + ": " + std::strerror(err));
    if (err != ENOENT)
        unreadable(line, err);
}

} // namespace tolm
