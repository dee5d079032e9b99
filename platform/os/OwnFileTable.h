#pragma once

#include <initializer_list>

namespace tolm {

// A table of file descriptors for the calling thread alone. Threads that open and close a folder
// each, many at a time, otherwise queue for the lock of the process's one table.
class OwnFileTable {
public:
    // Gives the calling thread a table of its own in which the numbers in keep stay open (the same
    // open files as before). Every other number copied into it is closed at once, so that the
    // thread keeps no other thread's pipe or lock alive. What the thread opens afterwards means
    // nothing to other threads, and is closed when the thread ends. False, the table still
    // shared, where the system refuses (a filter that denies unshare).
    static bool take(std::initializer_list<int> keep);

    // Makes take() refuse, as a filter would, for tests of threads that share the table.
    static void refuseForTesting(bool refuse);
};

} // namespace tolm
