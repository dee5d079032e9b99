#include "ListFile.h"

#include "IoError.h"
#include "KillPoint.h"
#include "OpenRegularFile.h"
#include "UnfinishedFiles.h"
#include "UniqueFd.h"
#include "WriteAll.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tolm {

namespace {

// The list files are only ever regular files, never reached through a symbolic link.
UniqueFd openListFile(const std::string& path, int flags, mode_t mode = 0)
{
    return openRegularFile(path, flags | O_NOFOLLOW, mode);
}

// Opens whatever stands at path, without waiting and without following a link, to see what it
// is; none when nothing there can be opened.
UniqueFd openForALook(const std::string& path)
{
    for (;;) {
        UniqueFd fd(
            ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        if (fd.isOpen() || errno != EINTR)
            return fd;
        killPoint();
    }
}

// Open-file-description locks: they belong to one open of the file, so two opens in one
// process exclude each other just as two processes do, and they never wait. Byte 0 is the
// content: readers share it, writers hold it alone. Byte 1 is the writing itself: writers and
// the replacement take it, so a replacement waits for no reader but never swaps a list that is
// being appended to.
constexpr loff_t AllOf = std::numeric_limits<loff_t>::max();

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
UniqueFd openWriter(const std::string& path, int flags, ListFile::Status& status, int& error)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        UniqueFd fd = openListFile(path, flags);
        if (!fd.isOpen()) {
            error = errno;
            status = errno == ENOENT ? ListFile::Status::Missing : ListFile::Status::Failed;
            return fd;
        }
        if (!lockNow(fd.get(), F_WRLCK, contentByte, 2)) {
            status = ListFile::Status::Busy;
            return {};
        }
        if (sameFile(fd.get(), path))
            return fd;
    }
    status = ListFile::Status::Busy;
    return {};
}

std::string directoryOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

[[noreturn]] void fail(const std::string& what, const std::string& path, int err)
{
    throw IoError(what + " " + path + ": " + std::strerror(err));
}

// The renamed file's directory entry reaches the disk too.
void syncDirectoryOf(const std::string& path)
{
    const UniqueFd directory(::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.isOpen())
        ::fsync(directory.get());
}

// Copies length bytes of from, from offset, to the end of what was written to to; returns 0 or
// the errno (ENODATA when from ends first).
int copyRange(int from, loff_t offset, std::uint64_t length, int to)
{
    loff_t in = offset;
    const bool all = length == AllOf;
    const loff_t end = all ? AllOf : offset + loff_t(length);
    auto left = [&] { return std::size_t(std::min<std::uint64_t>(end - in, 1 << 30)); };
    while (in < end) {
        ssize_t n = ::copy_file_range(from, &in, to, nullptr, left(), 0);
        if (n > 0)
            continue;
        if (n == 0)
            return all ? 0 : ENODATA;
        if (errno == EINTR) {
            killPoint();
            continue;
        }
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return errno;
        break; // no kernel copy between these two: copy by hand
    }
    char buffer[65536];
    while (in < end) {
        ssize_t n = ::pread(from, buffer, std::min(sizeof buffer, left()), in);
        if (n < 0 && errno == EINTR) {
            killPoint();
            continue;
        }
        if (n < 0)
            return errno;
        if (n == 0)
            return all ? 0 : ENODATA;
        if (int err = writeAll(to, std::string_view(buffer, size_t(n))))
            return err;
        in += n;
    }
    return 0;
}

// Takes the lock that keeps appends away from listPath for the rename that replaces it. Returns
// the descriptor to close after the rename (none when there is no list yet).
UniqueFd lockListForReplacement(const std::string& listPath)
{
    UniqueFd list = openListFile(listPath, O_WRONLY);
    // A revision holds the lock for one rename only: worth a few short tries.
    for (int attempt = 0;
         list.isOpen() && attempt < 10 && !lockNow(list.get(), F_WRLCK, writingByte, 1); ++attempt)
        ::usleep(2000);
    if (list.isOpen() && !lockNow(list.get(), F_WRLCK, writingByte, 1)) {
        throw ListBusy("Cannot replace " + listPath + ": it is being appended to");
    }
    return list;
}

} // namespace

ListFile ListFile::opened(UniqueFd fd, Mode mode, const std::string& path)
{
    ListFile file;
    file.m_fd = std::move(fd);
    file.m_status = Status::Open;
    file.m_mode = mode;
    file.m_path = path;
    file.noteUnfinished();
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
        m_fd = std::move(other.m_fd);
        m_status = other.m_status;
        m_error = other.m_error;
        m_mode = other.m_mode;
        m_lockFd = std::move(other.m_lockFd);
        m_path = std::move(other.m_path);
        m_target = std::move(other.m_target);
        m_unfinished = std::exchange(other.m_unfinished, 0);
        m_replaced = std::move(other.m_replaced);
        m_replacedPath = std::move(other.m_replacedPath);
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
    if (m_fd.isOpen() && m_mode == Mode::Created && sameFile(m_fd.get(), m_path))
        ::unlink(m_path.c_str());
    // An unfinished append: its copy goes, the list was never touched.
    if (m_fd.isOpen() && m_mode == Mode::Appending)
        ::unlink(m_path.c_str());
    // An unfinished revision: its new file goes (a file without a name goes by itself); a
    // spare, or the list that a revision replaced, goes from the name it has beside the list.
    if (m_fd.isOpen() && m_mode == Mode::Revising && !m_path.empty())
        ::unlink(m_path.c_str());
    if (m_fd.isOpen() && m_mode == Mode::Spare && sameFile(m_fd.get(), m_path))
        ::unlink(m_path.c_str());
    if (m_replaced.isOpen() && sameFile(m_replaced.get(), m_replacedPath))
        ::unlink(m_replacedPath.c_str());
    m_replaced.reset();
    m_replacedPath.clear();
    m_fd.reset();
    m_lockFd.reset();
    m_mode = Mode::Reading;
    UnfinishedFiles::remove(std::exchange(m_unfinished, 0));
}

void ListFile::noteUnfinished()
{
    struct stat st;
    if (m_mode != Mode::Reading && m_fd.isOpen() && ::fstat(m_fd.get(), &st) == 0)
        m_unfinished = UnfinishedFiles::add(m_path, st.st_dev, st.st_ino);
}

ListFile ListFile::openForReading(const std::string& path)
{
    UniqueFd fd = openListFile(path, O_RDONLY);
    if (!fd.isOpen())
        return failed(errno == ENOENT ? Status::Missing : Status::Failed, errno);
    if (!lockNow(fd.get(), F_RDLCK, contentByte, 1))
        return failed(Status::Busy);
    return opened(std::move(fd), Mode::Reading, path);
}

ListFile ListFile::create(const std::string& path)
{
    // The new list is a file of its own, made where nothing stands: whatever was at the name
    // goes first, so that a hard link planted there is never written through. A file that
    // another writer holds stays. Creators take turns, on the directory, which no rename
    // replaces: another creator's new file must not come between the look at the name and
    // the removal of what was seen there. Where the directory cannot be locked (some network
    // filesystems) they go without.
    const UniqueFd turn(::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (turn.isOpen() && ::flock(turn.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return failed(Status::Busy);
    UniqueFd old = openForALook(path);
    struct stat st;
    if (old.isOpen() && ::fstat(old.get(), &st) == 0 && S_ISREG(st.st_mode)
        && !lockNow(old.get(), F_RDLCK, contentByte, 2))
        return failed(Status::Busy);
    // Held through the unlink, so that no writer takes the old file meanwhile.
    int err = ::unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
    old.reset();
    if (err)
        return failed(Status::Failed, err);
    UniqueFd fd = openListFile(path, O_WRONLY | O_CREAT | O_EXCL | O_APPEND, 0644);
    if (!fd.isOpen())
        return failed(errno == EEXIST ? Status::Busy : Status::Failed, errno);
    if (!lockNow(fd.get(), F_WRLCK, contentByte, 2) || !sameFile(fd.get(), path))
        return failed(Status::Busy);
    return opened(std::move(fd), Mode::Created, path);
}

ListFile ListFile::openForAppend(const std::string& path)
{
    Status status = Status::Failed;
    int error = 0;
    UniqueFd list = openWriter(path, O_RDWR, status, error);
    if (!list.isOpen())
        return failed(status, error);
    // The block goes into a copy that replaces the list in one rename, so that a process
    // killed in the middle of the block leaves the list as it was. Only the holder of the
    // list's lock ever uses this name, so a stale copy (a killed append) can simply go.
    std::string copyPath = path + ".new";
    // From here on the object holds the list's lock, and whatever ends the append early (a
    // failure, a kill) lets go of it and removes the copy.
    ListFile file = opened(UniqueFd(), Mode::Appending, copyPath);
    file.m_lockFd = std::move(list);
    file.m_target = path;
    ::unlink(copyPath.c_str());
    file.m_fd = openListFile(copyPath, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (!file.m_fd.isOpen())
        return failed(Status::Failed, errno);
    file.noteUnfinished();
    if (int err = copyRange(file.m_lockFd.get(), 0, AllOf, file.m_fd.get()))
        return failed(Status::Failed, err);
    return file;
}

ListFile ListFile::openForRevision(const std::string& path)
{
    return openForRevision(path, ListFile());
}

ListFile ListFile::openForRevision(const std::string& path, ListFile spare)
{
    ListFile source = openForReading(path);
    if (!source.isOpen())
        return source;
    ListFile file = opened(UniqueFd(), Mode::Revising, {});
    file.m_lockFd = std::move(source.m_fd); // with its reader's lock
    file.m_target = path;
    // Its pages written over, where no reader holds it any more (and none can open it by the
    // list's name): half the work of a new file, whose pages are all to be made.
    if (spare.isOpen() && spare.m_mode == Mode::Spare
        && lockNow(spare.m_fd.get(), F_WRLCK, contentByte, 1)
        && ::lseek(spare.m_fd.get(), 0, SEEK_SET) == 0) {
        file.m_fd = std::move(spare.m_fd);
        file.m_path = std::move(spare.m_path);
        UnfinishedFiles::remove(std::exchange(spare.m_unfinished, 0));
        spare.m_mode = Mode::Reading;
        return file;
    }
    // A file without a name, where the filesystem makes them: a process killed while it writes
    // leaves nothing behind. Elsewhere a name of this process's own.
    file.m_fd.reset(::open(directoryOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644));
    if (!file.m_fd.isOpen() && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return failed(Status::Failed, errno);
    if (!file.m_fd.isOpen()) {
        file.m_path = path + ".revision." + std::to_string(::getpid());
        ::unlink(file.m_path.c_str());
        file.m_fd = openListFile(file.m_path, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (!file.m_fd.isOpen())
            return failed(Status::Failed, errno);
    }
    return file;
}

void ListFile::copyFromSource(std::uint64_t offset, std::uint64_t length)
{
    if (!m_fd.isOpen() || m_mode != Mode::Revising)
        throw IoError("Cannot write the list: no revision is open");
    if (int err = copyRange(m_lockFd.get(), loff_t(offset), length, m_fd.get()))
        throw IoError(std::string("Cannot write the directory list: ") + std::strerror(err));
}

ListFile ListFile::takeReplaced()
{
    if (!m_replaced.isOpen())
        return {};
    return opened(std::move(m_replaced), Mode::Spare, std::exchange(m_replacedPath, {}));
}

// Puts a finished revision in the list's place, if the list there is still the one it was made
// from. The list's writing byte is held for the rename alone, so that a scan's replacement
// hardly ever has to wait for it. Nothing is written out here: a watcher revises the list a few
// times a second in a burst, and a writeout of each revision, most of them replaced within the
// second, would take longer than the revision itself. The rename is atomic for readers all the
// same; what a crash leaves before makeDurable() is told at makeDurable().
void ListFile::installRevision()
{
    UniqueFd list = openListFile(m_target, O_WRONLY);
    struct stat named, read;
    const bool same = list.isOpen() && lockNow(list.get(), F_WRLCK, writingByte, 1)
        && ::fstat(list.get(), &named) == 0 && ::fstat(m_lockFd.get(), &read) == 0
        && named.st_dev == read.st_dev && named.st_ino == read.st_ino;
    if (!same)
        throw ListChanged("The directory list " + m_target + " was replaced meanwhile");
    int err = 0;
    if (m_path.empty()) {
        // Under the lock the name is no one else's; one left by a process killed here goes.
        const std::string name = m_target + ".revision";
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd.get());
        for (int attempt = 0; attempt < 2; ++attempt) {
            err = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0
                ? 0
                : errno;
            if (err != EEXIST)
                break;
            ::unlink(name.c_str());
        }
        if (!err)
            m_path = name;
    }
    // Swapped with the list rather than renamed over it: ext4 writes a file renamed over
    // another out before the rename, which would hold up the revision and every fsync on the
    // filesystem by the writeout of the whole list, most times for a revision that the next
    // one replaces within the second. The list it replaces is then at the revision's name.
    // A file written over (a spare) is cut where its new lines end, and let go for readers.
    const off_t end = ::lseek(m_fd.get(), 0, SEEK_CUR);
    if (!err && (end < 0 || ::ftruncate(m_fd.get(), end) != 0))
        err = errno;
    lockNow(m_fd.get(), F_UNLCK, contentByte, 1);
    if (!err
        && ::renameat2(AT_FDCWD, m_path.c_str(), AT_FDCWD, m_target.c_str(), RENAME_EXCHANGE)
            == 0) {
        // Kept at that name for takeReplaced(), or removed with this object.
        lockNow(list.get(), F_UNLCK, writingByte, 1);
        m_replaced = std::move(list);
        m_replacedPath = m_path;
    } else if (!err && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)
        && ::rename(m_path.c_str(), m_target.c_str()) == 0)
        err = 0;
    else if (!err)
        err = errno;
    if (err)
        fail("Cannot replace " + m_target + " with its revision:", m_path, err);
    m_path.clear();
    m_mode = Mode::Reading;
    m_fd.reset();
    m_lockFd.reset();
}

void ListFile::makeDurable(const std::string& listPath)
{
    const UniqueFd list = openListFile(listPath, O_RDONLY);
    if (!list.isOpen())
        return; // replaced meanwhile by a scan, which wrote its list out itself
    if (::fdatasync(list.get()) != 0)
        fail("Cannot write", listPath, errno);
    syncDirectoryOf(listPath);
}

void ListFile::replace(const std::string& tempPath, const std::string& listPath)
{
    UniqueFd temp = openListFile(tempPath, O_WRONLY);
    if (!temp.isOpen())
        fail("Cannot replace the list with", tempPath, errno);
    if (!lockNow(temp.get(), F_WRLCK, writingByte, 1))
        throw ListBusy("Cannot replace the list with " + tempPath + ": it is being written");
    UniqueFd list = lockListForReplacement(listPath);
    // Written out before the rename, so that a crash cannot leave an empty list behind.
    int err = 0;
    if (::fsync(temp.get()) != 0 || ::rename(tempPath.c_str(), listPath.c_str()) != 0)
        err = errno;
    list.reset();
    temp.reset();
    if (err)
        fail("Cannot replace the list with", tempPath, err);
    syncDirectoryOf(listPath);
}

void ListFile::install(const std::string& listPath)
{
    if (!m_fd.isOpen() || m_mode != Mode::Created)
        throw IoError("Cannot replace " + listPath + ": no list was written");
    UniqueFd list = lockListForReplacement(listPath);
    // A reader that opens the new list the moment it is in place must find its content free.
    // The writing byte stays held through the rename: no other writer can take the temporary
    // list before it is gone from that name.
    lockNow(m_fd.get(), F_UNLCK, contentByte, 1);
    int err = 0;
    if (::fsync(m_fd.get()) != 0 || ::rename(m_path.c_str(), listPath.c_str()) != 0)
        err = errno;
    list.reset();
    if (err)
        fail("Cannot replace " + listPath + " with", m_path, err);
    m_mode = Mode::Reading;
    UnfinishedFiles::remove(std::exchange(m_unfinished, 0));
    m_fd.reset();
    syncDirectoryOf(listPath);
}

void ListFile::write(std::string_view bytes)
{
    if (!m_fd.isOpen())
        throw IoError("Cannot write the list: the file is not open");
    if (int err = writeAll(m_fd.get(), bytes))
        throw IoError(std::string("Cannot write the directory list: ") + std::strerror(err));
}

void ListFile::finish()
{
    if (m_fd.isOpen() && m_mode == Mode::Revising) {
        try {
            installRevision();
        } catch (...) {
            release();
            throw;
        }
        return;
    }
    if (!m_fd.isOpen() || m_mode != Mode::Appending)
        return;
    int err = 0;
    if (::fsync(m_fd.get()) != 0 || ::rename(m_path.c_str(), m_target.c_str()) != 0)
        err = errno;
    if (err) {
        release();
        throw IoError(std::string("Cannot write the directory list: ") + std::strerror(err));
    }
    m_mode = Mode::Reading;
    UnfinishedFiles::remove(std::exchange(m_unfinished, 0));
    m_fd.reset();
    m_lockFd.reset();
    syncDirectoryOf(m_target);
}

} // namespace tolm
