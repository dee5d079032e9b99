#pragma once

#include "Directory.h"
#include "IoError.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace tolm {

// Opens a subfolder for a scan with open(). When descriptors run out, freeDescriptors() closes
// those that the walk holds for later and the open is tried once more. Sets lineOnly when the
// folder is refused but may be entered: it keeps its line, with nothing below it. A folder
// refused otherwise, or gone, comes back closed and is left out with its subtree.
template <typename Open, typename FreeDescriptors, typename CanEnter>
Directory openSubfolder(Open open, FreeDescriptors freeDescriptors, CanEnter canEnter,
    std::string_view parentLine, bool& lineOnly)
{
    lineOnly = false;
    Directory child = open();
    if (!child.isOpen() && (child.error() == EMFILE || child.error() == ENFILE)) {
        freeDescriptors();
        child = open();
    }
    if (child.isOpen())
        return child;
    const int err = child.error();
    // Leaving out a subtree for want of resources would go unnoticed: stop and say so.
    if (err == EMFILE || err == ENFILE)
        throw IoError("Cannot scan " + std::string(parentLine) + ": " + std::strerror(err)
            + " (raise the limit of open files, ulimit -n)");
    if (err == ENOMEM)
        throw IoError("Cannot scan " + std::string(parentLine) + ": " + std::strerror(err));
    lineOnly = err == EACCES && canEnter();
    return child;
}

} // namespace tolm
