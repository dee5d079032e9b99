#pragma once

#include <string>

namespace tolm {

// An open directory, entered without changing the process's current directory. Move-only;
// closes its descriptor on destruction.
class Directory {
public:
    Directory() = default;
    Directory(Directory&& other) noexcept;
    Directory& operator=(Directory&& other) noexcept;
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;
    ~Directory();

    // Enters a directory by host path, following symbolic links (a drive root may be one).
    // Not open when the directory is missing or cannot be entered. Throws JobKilled when a
    // kill interrupts the open (as openAt does).
    static Directory open(const std::string& hostPath);

    // Enters the subdirectory name of parent; never follows a symbolic link. Not open when the
    // entry is no directory, is a link, is refused or has vanished.
    static Directory openAt(const Directory& parent, const char* name);

    // Whether the directory at hostPath may be entered even though it cannot be opened for
    // listing (a drive root with execute permission only).
    static bool canEnter(const std::string& hostPath);

    // Enters the folder at relative (a path of names below root, no "." or ".." among them)
    // without following a symbolic link anywhere on the way, in one call: what openAt one name
    // at a time from root would give, for a walk that has not kept the folders between open.
    static Directory openBelow(const Directory& root, const char* relative);

    // Whether the subdirectory name of parent may be entered even though it cannot be opened for
    // listing (execute permission without read permission).
    static bool canEnter(const Directory& parent, const char* name);

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    // Gives up ownership of the descriptor (the caller closes it); the object is then closed.
    int release()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

    // The errno of the failed open, 0 when open.
    int error() const { return m_error; }

private:
    explicit Directory(int fd, int error)
        : m_fd(fd)
        , m_error(error)
    { }

    int m_fd = -1;
    int m_error = 0;
};

} // namespace tolm
