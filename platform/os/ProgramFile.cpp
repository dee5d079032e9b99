/*
 * Finds an executable by name inside an opened folder and later starts it relative to that same
 * descriptor. find() makes its checks through the descriptor, and exec() uses it again, so both
 * steps refer to one folder even if its path changes.
 */
#include "ProgramFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace tolm {

namespace {

bool ownedSafely(const struct stat& st)
{
    // Mode 0755 passes for root or the effective user, while 0775 fails on the group's write bit.
    const uid_t self = ::geteuid();
    return (st.st_uid == 0 || st.st_uid == self) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

std::optional<ProgramFile> ProgramFile::find(
    const std::string& folder, const char* name, Trust trust)
{
    UniqueFd folderFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.isOpen())
        return std::nullopt;
    // The number is kept because folderFd is moved into program on the next line; program keeps it
    // open for the checks below.
    const int fd = folderFd.get();
    ProgramFile program(std::move(folderFd), name, folder + "/" + name);
    struct stat dir, file;
    // AT_EACCESS tests with the effective user and group.
    if (::fstat(fd, &dir) != 0 || ::fstatat(fd, name, &file, AT_SYMLINK_NOFOLLOW) != 0
        || !S_ISREG(file.st_mode) || ::faccessat(fd, name, X_OK, AT_EACCESS) != 0)
        return std::nullopt;
    if (trust == Trust::Owned && !(ownedSafely(dir) && ownedSafely(file)))
        return std::nullopt;
    return program;
}

ProgramFile::ProgramFile(UniqueFd folder, std::string name, std::string path)
    : m_folder(std::move(folder))
    , m_name(std::move(name))
    , m_path(std::move(path))
{ }

int ProgramFile::exec(char** argv) const
{
    // A script started relative to a descriptor is handed to its interpreter as
    // /dev/fd/N/name, which a descriptor closed on exec would take away.
    ::fcntl(m_folder.get(), F_SETFD, 0);
    ::execveat(m_folder.get(), m_name.c_str(), argv, environ, 0);
    // The fcntl that restores close-on-exec could change errno.
    const int err = errno;
    ::fcntl(m_folder.get(), F_SETFD, FD_CLOEXEC);
    return err;
}

} // namespace tolm
