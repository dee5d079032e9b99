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
    const uid_t self = ::geteuid();
    return (st.st_uid == 0 || st.st_uid == self) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

std::optional<ProgramFile> ProgramFile::find(
    const std::string& folder, const char* name, Trust trust)
{
    int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    ProgramFile program(fd, name, folder + "/" + name);
    struct stat dir, file;
    if (::fstat(fd, &dir) != 0 || ::fstatat(fd, name, &file, AT_SYMLINK_NOFOLLOW) != 0
        || !S_ISREG(file.st_mode) || ::faccessat(fd, name, X_OK, AT_EACCESS) != 0)
        return std::nullopt;
    if (trust == Trust::Owned && !(ownedSafely(dir) && ownedSafely(file)))
        return std::nullopt;
    return program;
}

ProgramFile::ProgramFile(int folder, std::string name, std::string path)
    : m_folder(folder)
    , m_name(std::move(name))
    , m_path(std::move(path))
{ }

ProgramFile::ProgramFile(ProgramFile&& other) noexcept
    : m_folder(std::exchange(other.m_folder, -1))
    , m_name(std::move(other.m_name))
    , m_path(std::move(other.m_path))
{ }

ProgramFile& ProgramFile::operator=(ProgramFile&& other) noexcept
{
    if (this != &other) {
        if (m_folder >= 0)
            ::close(m_folder);
        m_folder = std::exchange(other.m_folder, -1);
        m_name = std::move(other.m_name);
        m_path = std::move(other.m_path);
    }
    return *this;
}

ProgramFile::~ProgramFile()
{
    if (m_folder >= 0)
        ::close(m_folder);
}

int ProgramFile::exec(char** argv) const
{
    // A script started relative to a descriptor is handed to its interpreter as
    // /dev/fd/N/name, which a descriptor closed on exec would take away.
    ::fcntl(m_folder, F_SETFD, 0);
    ::execveat(m_folder, m_name.c_str(), argv, environ, 0);
    const int err = errno;
    ::fcntl(m_folder, F_SETFD, FD_CLOEXEC);
    return err;
}

} // namespace tolm
