#include "DirectorySearch.h"

#include "KillPoint.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tolm {

namespace {

constexpr size_t BufferSize = 256 * 1024;

// Layout of the records that getdents64 fills (glibc has no wrapper before 2.30).
struct LinuxDirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

int openFolder(const std::string& hostPath, bool driveRoot)
{
    // The final component must not be a link: the list names real folders, and a link put in
    // place since the scan would have us report another folder's entries under this path. A
    // drive root itself may be reached through a link, as the scanner does.
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (!driveRoot)
        flags |= O_NOFOLLOW;
    for (;;) {
        int fd = ::open(hostPath.c_str(), flags | O_NOATIME);
        if (fd < 0 && errno == EPERM) // O_NOATIME needs ownership
            fd = ::open(hostPath.c_str(), flags);
        if (fd >= 0 || errno != EINTR)
            return fd;
        killPoint();
    }
}

class FdCloser {
public:
    explicit FdCloser(int fd)
        : m_fd(fd)
    { }
    ~FdCloser() { ::close(m_fd); }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

private:
    int m_fd;
};

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

} // namespace

SystemDirectorySearch::SystemDirectorySearch()
    : m_buffer(new char[BufferSize])
{ }

bool SystemDirectorySearch::search(
    const std::string& hostPath, bool driveRoot, const EntryCallback& onEntry)
{
    int fd = openFolder(hostPath, driveRoot);
    if (fd < 0)
        return false;
    FdCloser closer(fd);
    // The system lists "." and ".." wherever its hash order puts them; the finder reports them
    // first, as the user would expect of every folder.
    if (!driveRoot && (!onEntry(".") || !onEntry("..")))
        return true;
    for (;;) {
        long n = ::syscall(SYS_getdents64, fd, m_buffer.get(), BufferSize);
        if (n < 0 && errno == EINTR) {
            killPoint();
            continue;
        }
        if (n <= 0)
            return true;
        for (long pos = 0; pos < n;) {
            auto* entry = reinterpret_cast<const LinuxDirent64*>(m_buffer.get() + pos);
            pos += entry->d_reclen;
            if (!isDotOrDotDot(entry->d_name) && !onEntry(std::string_view(entry->d_name)))
                return true;
        }
    }
}

} // namespace tolm
