/*
 * Builds a file's new content beside it and renames it over the old one. The constructor picks one
 * of two ways: an unnamed file, which commit() must first link to a name, or a named temporary
 * file, which commit() can rename directly. m_tempName tells them apart and also tells the
 * destructor whether a name has to be removed.
 */
#include "ReplacementFile.h"

#include "IoError.h"
#include "WriteAll.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tolm {

namespace {
[[noreturn]] void fail(const char* what, const std::string& path, int err)
{
    throw IoError(std::string(what) + " " + path + ": " + std::strerror(err));
}

std::string directoryOf(const std::string& path)
{
    // "a" gives ".", "/a" gives "/" and "/d/a" gives "/d".
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Removes path.PID-N where no process PID runs any more.
void removeNamesOfDeadWriters(const std::string& path)
{
    const std::string directory = directoryOf(path);
    // For a path without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is
    // the name.
    const std::string prefix = path.substr(path.rfind('/') + 1) + ".";
    DIR* dir = ::opendir(directory.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix))
            continue;
        char* end = nullptr;
        // For "list.4711-0" beside "list" this reads 4711 and stops at the dash; names that do not
        // have that shape are left alone.
        const long pid = std::strtol(name.data() + prefix.size(), &end, 10);
        // Signal 0 only asks whether the process exists. EPERM would mean that it runs under
        // another user, so only ESRCH lets the name go.
        if (pid > 0 && *end == '-' && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}
} // namespace

ReplacementFile::ReplacementFile(std::string path)
    : m_path(std::move(path))
{
    m_fd = ::open(directoryOf(m_path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    if (m_fd >= 0)
        return;
    // No unnamed files here (an old kernel, some network filesystems): a name of its own.
    m_tempName = m_path + ".XXXXXX";
    // mkostemp writes the chosen name into m_tempName and creates the file with mode 0600, which
    // the fchmod below widens to match the unnamed case.
    m_fd = ::mkostemp(m_tempName.data(), O_CLOEXEC);
    if (m_fd < 0)
        fail("Cannot create a file beside", m_path, errno);
    ::fchmod(m_fd, 0644);
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_tempName(std::move(other.m_tempName))
    , m_fd(other.m_fd)
    , m_size(other.m_size)
{
    // Otherwise the source's destructor would close the descriptor and unlink the name that this
    // object now uses.
    other.m_fd = -1;
    other.m_tempName.clear();
}

ReplacementFile::~ReplacementFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_tempName.empty())
        ::unlink(m_tempName.c_str());
}

void ReplacementFile::write(std::string_view bytes)
{
    if (int err = writeAll(m_fd, bytes))
        fail("Cannot write", m_path, err);
    m_size += bytes.size();
}

void ReplacementFile::writeAt(std::uint64_t offset, std::string_view bytes)
{
    // pwrite leaves the file position alone, so a later write() still continues at the end; m_size
    // does not change either.
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(m_fd, bytes.data() + done, bytes.size() - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno, and retrying it could loop for good, so it is reported
        // as a full disk.
        if (n <= 0)
            fail("Cannot write", m_path, n < 0 ? errno : ENOSPC);
        done += size_t(n);
    }
}

void ReplacementFile::commit()
{
    if (m_tempName.empty()) {
        // An unnamed file gets a name of its own first: a link cannot replace what is there.
        // A writer killed between the link and the rename left such a name: it goes now.
        removeNamesOfDeadWriters(m_path);
        const std::string proc = "/proc/self/fd/" + std::to_string(m_fd);
        for (unsigned attempt = 0;; ++attempt) {
            std::string name
                = m_path + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt);
            if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                m_tempName = std::move(name);
                break;
            }
            // A taken name, such as one from another object of this process for the same path,
            // moves on to the next number; names 0 to 64 are tried.
            if (errno != EEXIST || attempt == 64)
                fail("Cannot name the new", m_path, errno);
        }
    }
    // On failure m_tempName stays set, so the destructor removes the new file.
    if (::rename(m_tempName.c_str(), m_path.c_str()) != 0)
        fail("Cannot replace", m_path, errno);
    m_tempName.clear();
    ::close(m_fd);
    m_fd = -1;
}

} // namespace tolm
