#include "ListFile.h"

#include "IoError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolm {

namespace {

int openRetrying(const char* path, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = ::open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// flock: one lock per open file description, so two opens in one process exclude each other
// just as two processes do.
bool lockNow(int fd, int operation)
{
    int rc;
    do
        rc = ::flock(fd, operation | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

std::string directoryOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The lock that makes appends and the replacement exclude each other. It lies on the
// directory, not on the list, because the replacement swaps the list's inode: a lock on the old
// inode would not stop an append that opens the new one, and readers must not stop the swap.
int lockGuard(const std::string& listPath)
{
    int fd = openRetrying(directoryOf(listPath).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return -1;
    if (!lockNow(fd, LOCK_EX)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void closeQuietly(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

[[noreturn]] void fail(const std::string& what, const std::string& path, int err)
{
    throw IoError(what + " " + path + ": " + std::strerror(err));
}

} // namespace

ListFile::ListFile(int fd, int guardFd, off_t start)
    : m_fd(fd)
    , m_guardFd(guardFd)
    , m_status(Status::Open)
    , m_start(start)
{ }

ListFile ListFile::failed(Status status)
{
    ListFile file;
    file.m_status = status;
    return file;
}

ListFile::ListFile(ListFile&& other) noexcept
    : m_fd(other.m_fd)
    , m_guardFd(other.m_guardFd)
    , m_status(other.m_status)
    , m_start(other.m_start)
    , m_written(other.m_written)
{
    other.m_fd = -1;
    other.m_guardFd = -1;
    other.m_written = false;
}

ListFile& ListFile::operator=(ListFile&& other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        m_guardFd = other.m_guardFd;
        m_status = other.m_status;
        m_start = other.m_start;
        m_written = other.m_written;
        other.m_fd = -1;
        other.m_guardFd = -1;
        other.m_written = false;
    }
    return *this;
}

ListFile::~ListFile()
{
    release();
}

void ListFile::release() noexcept
{
    // A block cut short (a full disk, a killed job) would leave half a line; readers must only
    // ever see whole blocks.
    if (m_fd >= 0 && m_written) {
        int rc;
        do
            rc = ::ftruncate(m_fd, m_start);
        while (rc != 0 && errno == EINTR);
    }
    m_written = false;
    closeQuietly(m_fd);
    closeQuietly(m_guardFd);
}

ListFile ListFile::openForReading(const std::string& path)
{
    int fd = openRetrying(path.c_str(), O_RDONLY);
    if (fd < 0)
        return failed(errno == ENOENT ? Status::Missing : Status::Failed);
    if (!lockNow(fd, LOCK_SH)) {
        ::close(fd);
        return failed(Status::Busy);
    }
    return ListFile(fd, -1, 0);
}

ListFile ListFile::create(const std::string& path)
{
    // Not O_TRUNC: the file may be another writer's until the lock says otherwise.
    int fd = openRetrying(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0)
        return failed(Status::Failed);
    if (!lockNow(fd, LOCK_EX)) {
        ::close(fd);
        return failed(Status::Busy);
    }
    if (::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return failed(Status::Failed);
    }
    return ListFile(fd, -1, 0);
}

ListFile ListFile::openForAppend(const std::string& path)
{
    int guard = lockGuard(path);
    if (guard < 0)
        return failed(Status::Busy);
    int fd = openRetrying(path.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0) {
        Status status = errno == ENOENT ? Status::Missing : Status::Failed;
        ::close(guard);
        return failed(status);
    }
    struct stat st;
    if (!lockNow(fd, LOCK_EX) || ::fstat(fd, &st) != 0) {
        ::close(fd);
        ::close(guard);
        return failed(Status::Busy);
    }
    return ListFile(fd, guard, st.st_size);
}

void ListFile::replace(const std::string& tempPath, const std::string& listPath)
{
    int guard = lockGuard(listPath);
    if (guard < 0)
        throw IoError("Cannot replace " + listPath + ": the list is being appended to");
    int temp = openRetrying(tempPath.c_str(), O_RDONLY);
    if (temp < 0) {
        int err = errno;
        closeQuietly(guard);
        fail("Cannot replace the list with", tempPath, err);
    }
    if (!lockNow(temp, LOCK_EX)) {
        closeQuietly(temp);
        closeQuietly(guard);
        throw IoError("Cannot replace the list with " + tempPath + ": it is being written");
    }
    // Written out before the rename, so that a crash cannot leave an empty list behind.
    if (::fsync(temp) != 0 || ::rename(tempPath.c_str(), listPath.c_str()) != 0) {
        int err = errno;
        closeQuietly(temp);
        closeQuietly(guard);
        fail("Cannot replace the list with", tempPath, err);
    }
    ::fsync(guard);
    closeQuietly(temp);
    closeQuietly(guard);
}

void ListFile::write(std::string_view bytes)
{
    if (m_fd < 0)
        throw IoError("Cannot write the list: the file is not open");
    m_written = m_written || !bytes.empty();
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(m_fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw IoError(std::string("Cannot write the directory list: ")
                + std::strerror(n < 0 ? errno : ENOSPC));
        p += n;
        left -= size_t(n);
    }
}

void ListFile::finish()
{
    if (m_fd < 0)
        return;
    int fd = m_fd;
    m_fd = -1;
    m_written = false;
    int rc = ::close(fd);
    int err = errno;
    closeQuietly(m_guardFd);
    if (rc != 0 && err != EINTR)
        throw IoError(std::string("Cannot write the directory list: ") + std::strerror(err));
}

} // namespace tolm
