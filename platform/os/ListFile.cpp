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
        fd = ::open(path, flags | O_CLOEXEC | O_NOFOLLOW, mode);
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
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Opens path for writing and locks it as its only writer. A replacement may rename another
// file to path between the open and the lock; the lock would then hold a file that is no
// longer the list, so the open is tried again.
int openWriter(const std::string& path, int flags, ListFile::Status& status, int& error)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = openRetrying(path.c_str(), flags, 0644);
        if (fd < 0) {
            error = errno;
            status = errno == ENOENT ? ListFile::Status::Missing : ListFile::Status::Failed;
            return -1;
        }
        if (!lockNow(fd, F_WRLCK, contentByte, 2)) {
            ::close(fd);
            status = ListFile::Status::Busy;
            return -1;
        }
        if (sameFile(fd, path))
            return fd;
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

// The renamed file's directory entry reaches the disk too.
void syncDirectoryOf(const std::string& path)
{
    int directory = openRetrying(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

// Copies the whole of from into to (both at offset 0); returns 0 or the errno.
int copyAll(int from, int to)
{
    loff_t in = 0;
    for (;;) {
        ssize_t n = ::copy_file_range(from, &in, to, nullptr, 1 << 30, 0);
        if (n > 0)
            continue;
        if (n == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return errno;
        break; // no kernel copy between these two: copy by hand
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = ::pread(from, buffer, sizeof buffer, in);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        if (int err = writeAll(to, std::string_view(buffer, size_t(n))))
            return err;
        in += n;
    }
}

// Takes the lock that keeps appends away from listPath for the rename that replaces it. Returns
// the descriptor to close after the rename (-1 when there is no list yet).
int lockListForReplacement(const std::string& listPath)
{
    int list = openRetrying(listPath.c_str(), O_WRONLY);
    if (list >= 0 && !lockNow(list, F_WRLCK, writingByte, 1)) {
        ::close(list);
        throw ListBusy("Cannot replace " + listPath + ": it is being appended to");
    }
    return list;
}

} // namespace

ListFile ListFile::opened(int fd, Mode mode, const std::string& path)
{
    ListFile file;
    file.m_fd = fd;
    file.m_status = Status::Open;
    file.m_mode = mode;
    file.m_path = path;
    return file;
}

ListFile ListFile::failed(Status status, int error)
{
    ListFile file;
    file.m_status = status;
    file.m_error = error;
    return file;
}

ListFile::ListFile(ListFile&& other) noexcept
{
    *this = std::move(other);
}

ListFile& ListFile::operator=(ListFile&& other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        m_status = other.m_status;
        m_error = other.m_error;
        m_mode = other.m_mode;
        m_lockFd = other.m_lockFd;
        m_path = std::move(other.m_path);
        m_target = std::move(other.m_target);
        other.m_fd = -1;
        other.m_lockFd = -1;
        other.m_mode = Mode::Reading;
    }
    return *this;
}

ListFile::~ListFile()
{
    release();
}

void ListFile::release() noexcept
{
    // A created file that was never installed is a run that failed or was stopped: it goes
    // with its lock, so it neither holds space nor looks like a list. The lock is still held
    // here, so the name is ours unless someone renamed the file behind our back.
    if (m_fd >= 0 && m_mode == Mode::Created && sameFile(m_fd, m_path))
        ::unlink(m_path.c_str());
    // An unfinished append: its copy goes, the list was never touched.
    if (m_fd >= 0 && m_mode == Mode::Appending)
        ::unlink(m_path.c_str());
    closeQuietly(m_fd);
    closeQuietly(m_lockFd);
    m_mode = Mode::Reading;
}

ListFile ListFile::openForReading(const std::string& path)
{
    int fd = openRetrying(path.c_str(), O_RDONLY);
    if (fd < 0)
        return failed(errno == ENOENT ? Status::Missing : Status::Failed, errno);
    if (!lockNow(fd, F_RDLCK, contentByte, 1)) {
        ::close(fd);
        return failed(Status::Busy);
    }
    return opened(fd, Mode::Reading, path);
}

ListFile ListFile::create(const std::string& path)
{
    // Not O_TRUNC: the file may be another writer's until the lock says otherwise.
    Status status = Status::Failed;
    int error = 0;
    int fd = openWriter(path, O_WRONLY | O_CREAT | O_APPEND, status, error);
    if (fd < 0)
        return failed(status, error);
    if (::ftruncate(fd, 0) != 0) {
        int err = errno;
        ::close(fd);
        return failed(Status::Failed, err);
    }
    return opened(fd, Mode::Created, path);
}

ListFile ListFile::openForAppend(const std::string& path)
{
    Status status = Status::Failed;
    int error = 0;
    int list = openWriter(path, O_RDWR, status, error);
    if (list < 0)
        return failed(status, error);
    // The block goes into a copy that replaces the list in one rename, so that a process
    // killed in the middle of the block leaves the list as it was. Only the holder of the
    // list's lock ever uses this name, so a stale copy (a killed append) can simply go.
    std::string copyPath = path + ".new";
    ::unlink(copyPath.c_str());
    int copy = openRetrying(copyPath.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (copy < 0) {
        int err = errno;
        ::close(list);
        return failed(Status::Failed, err);
    }
    if (int err = copyAll(list, copy)) {
        ::close(copy);
        ::unlink(copyPath.c_str());
        ::close(list);
        return failed(Status::Failed, err);
    }
    ListFile file = opened(copy, Mode::Appending, copyPath);
    file.m_lockFd = list;
    file.m_target = path;
    return file;
}

void ListFile::replace(const std::string& tempPath, const std::string& listPath)
{
    int temp = openRetrying(tempPath.c_str(), O_WRONLY);
    if (temp < 0)
        fail("Cannot replace the list with", tempPath, errno);
    if (!lockNow(temp, F_WRLCK, writingByte, 1)) {
        ::close(temp);
        throw ListBusy("Cannot replace the list with " + tempPath + ": it is being written");
    }
    int list = -1;
    try {
        list = lockListForReplacement(listPath);
    } catch (...) {
        ::close(temp);
        throw;
    }
    // Written out before the rename, so that a crash cannot leave an empty list behind.
    int err = 0;
    if (::fsync(temp) != 0 || ::rename(tempPath.c_str(), listPath.c_str()) != 0)
        err = errno;
    closeQuietly(list);
    ::close(temp);
    if (err)
        fail("Cannot replace the list with", tempPath, err);
    syncDirectoryOf(listPath);
}

void ListFile::install(const std::string& listPath)
{
    if (m_fd < 0 || m_mode != Mode::Created)
        throw IoError("Cannot replace " + listPath + ": no list was written");
    int list = lockListForReplacement(listPath);
    int err = 0;
    if (::fsync(m_fd) != 0 || ::rename(m_path.c_str(), listPath.c_str()) != 0)
        err = errno;
    closeQuietly(list);
    if (err)
        fail("Cannot replace " + listPath + " with", m_path, err);
    // Let go at once: the file is the list now, and the lock would keep readers out.
    m_mode = Mode::Reading;
    closeQuietly(m_fd);
    syncDirectoryOf(listPath);
}

void ListFile::write(std::string_view bytes)
{
    if (m_fd < 0)
        throw IoError("Cannot write the list: the file is not open");
    if (int err = writeAll(m_fd, bytes))
        throw IoError(std::string("Cannot write the directory list: ") + std::strerror(err));
}

void ListFile::finish()
{
    if (m_fd < 0 || m_mode != Mode::Appending)
        return;
    int err = 0;
    if (::fsync(m_fd) != 0 || ::rename(m_path.c_str(), m_target.c_str()) != 0)
        err = errno;
    if (err) {
        release();
        throw IoError(std::string("Cannot write the directory list: ") + std::strerror(err));
    }
    m_mode = Mode::Reading;
    closeQuietly(m_fd);
    closeQuietly(m_lockFd);
    syncDirectoryOf(m_target);
}

} // namespace tolm
