/*
 * Small queries on host paths that report a failed system call through their return value instead
 * of throwing.
 */
#include "FileSystem.h"

#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace tolm {

bool isExistingFolder(const std::string& hostPath)
{
    struct stat st;
    return !hostPath.empty() && ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string canonicalPath(const std::string& hostPath)
{
    // Given a null buffer, realpath allocates the result with malloc, hence the free.
    std::unique_ptr<char, decltype(&std::free)> resolved(
        ::realpath(hostPath.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : hostPath;
}

std::string executablePath()
{
    std::string path(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    // readlink does not report truncation, so a result filling all 4096 bytes counts as failure.
    if (n <= 0 || size_t(n) == path.size())
        return {};
    path.resize(size_t(n));
    return path;
}

} // namespace tolm
