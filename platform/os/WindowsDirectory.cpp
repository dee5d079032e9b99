/*
 * Finds the program's data directory and creates it when needed. TOLMWIN_WINDIR comes first, then
 * tolmwin below an absolute XDG_DATA_HOME, then .local/share/tolmwin below the home directory;
 * when no home is found or a directory cannot be made, IoError is thrown. The path returned has no
 * trailing slash unless it is / itself, a case that joinPath() handles apart.
 */
#include "WindowsDirectory.h"

#include "IoError.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tolm {

namespace {
std::string envOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset.
    return value && *value ? std::string(value) : fallback;
}

// The XDG base directory rules: a relative XDG_DATA_HOME is ignored, and the home comes from
// the password database when HOME is not set.
std::string dataHome()
{
    std::string data = envOr("XDG_DATA_HOME", "");
    if (!data.empty() && data.front() == '/')
        return data;
    std::string home = envOr("HOME", "");
    if (home.empty()) {
        std::vector<char> buffer(16384);
        passwd entry {};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found
            && found->pw_dir && found->pw_dir[0] == '/')
            home = found->pw_dir;
    }
    // A relative HOME ends here too: the password database is asked only when HOME is empty.
    if (home.empty() || home.front() != '/')
        throw IoError("Cannot find the home directory: set HOME, XDG_DATA_HOME or TOLMWIN_WINDIR");
    return home + "/.local/share";
}

void makeDirectories(const std::string& path)
{
    // Starting at 1 skips the leading slash, which would give an empty prefix: /a/b makes /a, then
    // /a/b. A component that exists already is passed over.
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
    if (dir.empty())
        dir = dataHome() + "/tolmwin";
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

std::string listFileIn(const std::string& windowsDirectory)
{
    return joinPath(windowsDirectory, "tolmwin.dat");
}

} // namespace tolm
