#pragma once

#include "UniqueFd.h"

#include <string>

namespace tolm {

// A lock on a file that one process at a time holds, for as long as the object lives or the
// process runs: the system lets go of it however the process ends. Makes the file if need be.
class ProcessLock {
public:
    // Takes the lock at path without waiting; not held when another process holds it, or when
    // the file cannot be made (error() says why).
    static ProcessLock take(const std::string& path);

    ProcessLock() = default;
    ProcessLock(ProcessLock&& other) noexcept;
    ProcessLock& operator=(ProcessLock&& other) noexcept;

    // Tries once more, without waiting, to take a lock that take() found held by another. The
    // file stays open between the tries, so that one who waits for the holder's end by watching
    // the file (closed as the holder goes) makes no closes of its own. True once held.
    bool takeAgain();

    bool held() const { return m_held; }
    // The errno when the file could not be opened, 0 otherwise (held, or held by another).
    int error() const { return m_error; }

private:
    UniqueFd m_fd;
    bool m_held = false;
    int m_error = 0;
};

} // namespace tolm
