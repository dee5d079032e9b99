#include "DirectoryReader.h"

#include "KillPoint.h"

#include "Directory.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tolm {

namespace {

struct LinuxDirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

// The position after the last entry that ext4 (whose folders of one block are hashed too) gives
// at the end of a folder; no entry can follow it. Seeing it spares the call that would only
// return the end: one in three calls of a scan.
constexpr off64_t endOfFolder = std::numeric_limits<off64_t>::max();

} // namespace

DirectoryReader::DirectoryReader(const Directory& directory, char* buffer, std::size_t size)
    : m_fd(directory.fd())
    , m_buffer(buffer)
    , m_size(size)
    , m_done(!directory.isOpen())
{ }

bool DirectoryReader::next(Entry& entry)
{
    while (m_pos >= m_end) {
        if (m_done)
            return false;
        // A kill interrupts a slow call with a signal. Ending the listing quietly there would
        // let the walk finish its block without the rest of the folder: unwind the job.
        long n;
        do
            n = ::syscall(SYS_getdents64, m_fd, m_buffer, m_size);
        while (n < 0 && errno == EINTR && !killRequested());
        if (n < 0 && errno == EINTR)
            killPoint();
        if (n <= 0) {
            // Taken for the end, an error would silently cut the folder short.
            m_error = n < 0 ? errno : 0;
            m_done = true;
            return false;
        }
        m_pos = 0;
        m_end = std::size_t(n);
    }
    auto* d = reinterpret_cast<const LinuxDirent64*>(m_buffer + m_pos);
    m_pos += d->d_reclen;
    if (m_pos >= m_end && d->d_off == endOfFolder)
        m_done = true;
    entry.name = std::string_view(d->d_name, std::strlen(d->d_name));
    entry.kind = d->d_type == DT_DIR ? Kind::Directory
        : d->d_type == DT_UNKNOWN    ? Kind::Unknown
                                     : Kind::Other;
    return true;
}

DirectoryReader::Kind DirectoryReader::resolve(const Entry& entry) const
{
    if (entry.kind != Kind::Unknown)
        return entry.kind;
    struct stat st;
    if (::fstatat(m_fd, entry.name.data(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Kind::Other;
    return S_ISDIR(st.st_mode) ? Kind::Directory : Kind::Other;
}

} // namespace tolm
