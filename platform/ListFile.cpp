#include "ListFile.h"

#include "IoError.h"
#include "WriteAll.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

// Open-file-description locks: they belong to one open of the file, so two opens in one
// process exclude each other just as two processes do, and they never wait. Byte 0 is the
// content: readers share it, writers hold it alone. Byte 1 is the writing itself: writers and
// the replacement take it, so a replacement waits for no reader but never swaps a list that is
// being appended to.
constexpr off_t contentByte = 0;
constexpr off_t writingByte = 1;

bool lockNow(int fd, short type, off_t start, off_t length)
{
    struct flock lock { };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    int rc;
    do
        rc = ::fcntl(fd, F_OFD_SETLK, &lock);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool sameFile(int fd, const std::string& path)
{
    struct stat opened, named;
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Opens path for writing and locks it as its only writer. A replacement may rename another
// file to path between the open and the lock; the lock would then hold a file that is no
// longer the list, so the open is tried again.
int openWriter(const std::string& path, int flags, ListFile::Status& status, off_t& size)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = openRetrying(path.c_str(), flags, 0644);
        if (fd < 0) {
            status = errno == ENOENT ? ListFile::Status::Missing : ListFile::Status::Failed;
            return -1;
        }
        if (!lockNow(fd, F_WRLCK, contentByte, 2)) {
            ::close(fd);
            status = ListFile::Status::Busy;
            return -1;
        }
        struct stat st;
        if (sameFile(fd, path) && ::fstat(fd, &st) == 0) {
            size = st.st_size;
            return fd;
        }
        ::close(fd);
    }
    status = ListFile::Status::Busy;
    return -1;
}

std::string directoryOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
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

ListFile::ListFile(int fd, off_t start)
    : m_fd(fd)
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
    , m_status(other.m_status)
    , m_start(other.m_start)
    , m_written(other.m_written)
{
    other.m_fd = -1;
    other.m_written = false;
}

ListFile& ListFile::operator=(ListFile&& other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        m_status = other.m_status;
        m_start = other.m_start;
        m_written = other.m_written;
        other.m_fd = -1;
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
}

ListFile ListFile::openForReading(const std::string& path)
{
    int fd = openRetrying(path.c_str(), O_RDONLY);
    if (fd < 0)
        return failed(errno == ENOENT ? Status::Missing : Status::Failed);
    if (!lockNow(fd, F_RDLCK, contentByte, 1)) {
        ::close(fd);
        return failed(Status::Busy);
    }
    return ListFile(fd, 0);
}

ListFile ListFile::create(const std::string& path)
{
    // Not O_TRUNC: the file may be another writer's until the lock says otherwise.
    Status status = Status::Failed;
    off_t size = 0;
    int fd = openWriter(path, O_WRONLY | O_CREAT | O_APPEND, status, size);
    if (fd < 0)
        return failed(status);
    if (::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return failed(Status::Failed);
    }
    return ListFile(fd, 0);
}

ListFile ListFile::openForAppend(const std::string& path)
{
    Status status = Status::Failed;
    off_t size = 0;
    int fd = openWriter(path, O_WRONLY | O_APPEND, status, size);
    return fd < 0 ? failed(status) : ListFile(fd, size);
}

void ListFile::replace(const std::string& tempPath, const std::string& listPath)
{
    int temp = openRetrying(tempPath.c_str(), O_WRONLY);
    if (temp < 0)
        fail("Cannot replace the list with", tempPath, errno);
    if (!lockNow(temp, F_WRLCK, writingByte, 1)) {
        ::close(temp);
        throw IoError("Cannot replace the list with " + tempPath + ": it is being written");
    }
    int list = openRetrying(listPath.c_str(), O_WRONLY);
    if (list >= 0 && !lockNow(list, F_WRLCK, writingByte, 1)) {
        ::close(list);
        ::close(temp);
        throw IoError("Cannot replace " + listPath + ": it is being appended to");
    }
    // Written out before the rename, so that a crash cannot leave an empty list behind.
    int err = 0;
    if (::fsync(temp) != 0 || ::rename(tempPath.c_str(), listPath.c_str()) != 0)
        err = errno;
    if (list >= 0)
        ::close(list);
    ::close(temp);
    if (err)
        fail("Cannot replace the list with", tempPath, err);
    int directory = openRetrying(directoryOf(listPath).c_str(), O_RDONLY | O_DIRECTORY);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

void ListFile::write(std::string_view bytes)
{
    if (m_fd < 0)
        throw IoError("Cannot write the list: the file is not open");
    m_written = m_written || !bytes.empty();
    if (int err = writeAll(m_fd, bytes))
        throw IoError(std::string("Cannot write the directory list: ") + std::strerror(err));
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
    if (rc != 0 && err != EINTR)
        throw IoError(std::string("Cannot write the directory list: ") + std::strerror(err));
}

} // namespace tolm
