/*
 * Works out the program's directory from the environment, creates it when stat fails, and builds
 * file paths on it. Nothing is cached: each call reads the variables again, so a changed variable
 * or a removed directory takes effect at the next call.
 */
#include "WindowsDirectory.h"

#include "IoError.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace tolm {

namespace {
std::string envOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

void makeDirectories(const std::string& path)
{
    // Creates each level from the top down: "/a/b" gives "/a" at pos 2, then "/a/b" at the end.
    // Starting at 1 skips the empty prefix before a leading slash, and EEXIST lets existing
    // parents pass.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/')
            continue;
        std::string prefix = path.substr(0, pos);
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST)
            throw IoError("Cannot create the directory " + prefix + ": " + std::strerror(errno));
    }
}
} // namespace

std::string windowsDirectory()
{
    std::string dir = envOr("TOLMWIN_WINDIR", "");
    if (dir.empty()) {
        std::string home = envOr("HOME", "/tmp");
        dir = envOr("XDG_DATA_HOME", home + "/.local/share") + "/tolmwin";
    }
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0)
        makeDirectories(dir);
    return dir;
}

std::string joinPath(const std::string& directory, const std::string& name)
{
    return directory == "/" ? "/" + name : directory + "/" + name;
}

std::string windowsFile(const std::string& name)
{
    return joinPath(windowsDirectory(), name);
}

} // namespace tolm
