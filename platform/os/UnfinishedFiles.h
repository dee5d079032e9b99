#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace tolm {

// The files that this process is writing and that must not outlive it when it is ended in the
// middle (a temporary list, the copy of an append): a process that must end at once, before the
// threads writing them unwind, removes them here. Thread-safe.
class UnfinishedFiles {
public:
    // Notes the file at path, which is the one with device and inode; returns its ticket.
    static std::uint64_t add(const std::string& path, dev_t device, ino_t inode);

    // Forgets a ticket of add() (0 is none): the file was finished or removed.
    static void remove(std::uint64_t ticket);

    // Removes from disk each noted file that is still the one at its name. For a process about
    // to end at once; the files are still noted.
    static void removeAllNow();
};

} // namespace tolm
