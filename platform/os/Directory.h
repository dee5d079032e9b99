#pragma once

#include "UniqueFd.h"

#include <cstddef>
#include <string>

struct open_how;

namespace tolm {

// An open directory, entered without changing the process's current directory. Move-only;
// closes its descriptor on destruction.
class Directory {
public:
    Directory() = default;
    Directory(Directory&& other) noexcept = default;
    Directory& operator=(Directory&& other) noexcept = default;
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;
    ~Directory() = default;

    // Enters a directory by host path, following symbolic links (a drive root may be one).
    // Not open when the directory is missing or cannot be entered. Throws JobKilled when a
    // kill interrupts the open (as openAt does).
    static Directory open(const std::string& hostPath);

    // Enters the subdirectory name of parent; never follows a symbolic link. Not open when the
    // entry is no directory, is a link, is refused or has vanished. Throws JobKilled when a kill
    // interrupts the open.
    static Directory openAt(const Directory& parent, const char* name);

    // Whether the directory at hostPath may be entered even though it cannot be opened for
    // listing (a drive root with execute permission only).
    static bool canEnter(const std::string& hostPath);

    // Enters the folder at relative (a path of names below root, no "." or ".." among them)
    // without following a symbolic link anywhere on the way: what openAt one name at a time
    // from root gives, for a walk that has not kept the folders between open. One openat2 call
    // where the system allows it; where the call itself is refused (an older kernel, a seccomp
    // filter), one name at a time for the rest of the process. Throws JobKilled as openAt does.
    static Directory openBelow(const Directory& root, const char* relative);

    // The openat2 system call as openBelow makes it, for tests that refuse it; null restores
    // the system's, and either forgets whether the call was refused.
    using Openat2 = int (*)(int dirFd, const char* path, open_how* how, std::size_t size);
    static void setOpenat2ForTesting(Openat2 call);

    // Whether the subdirectory name of parent may be entered even though it cannot be opened for
    // listing (execute permission without read permission).
    static bool canEnter(const Directory& parent, const char* name);

    bool isOpen() const { return m_fd.isOpen(); }
    int fd() const { return m_fd.get(); }

    // Gives up ownership of the descriptor (the caller closes it); the object is then closed.
    int release() { return m_fd.release(); }

    // What the system tells of an open directory, for a walk that is to change into it.
    struct Standing {
        // It may be searched: the process holds the privilege to search any folder (as root
        // does), or owns it and its owner's execute bit is set. False says nothing: an access
        // list may still let the process in.
        bool maySearch = false;
        // Another filesystem is mounted there (told where a look is made at all).
        bool mountRoot = false;
    };
    // No system call for a process with that privilege, one statx for any other.
    Standing standing() const;

    // The errno of the failed open, 0 when open.
    int error() const { return m_error; }

private:
    static Directory openByNames(const Directory& root, const char* relative);

    explicit Directory(int fd, int error)
        : m_fd(fd)
        , m_error(error)
    { }

    UniqueFd m_fd;
    int m_error = 0;
};

} // namespace tolm
