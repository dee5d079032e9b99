/*
 * Turns the running tolmwin into its desktop helper: the helper is looked up from the running
 * program's own location and then takes the process over through execv.
 */
#include "DesktopHelper.h"

#include "FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace tolm {

std::string DesktopHelper::pathFor(const std::string& self)
{
    size_t slash = self.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    const std::string directory = self.substr(0, slash);
    // For /usr/bin/tolmwin this tries /usr/bin/../lib/tolmwin/tolmwin-desktop first, then
    // /usr/bin/tolmwin-desktop.
    for (const std::string& candidate :
        { directory + "/../lib/tolmwin/" + Name, directory + "/" + Name }) {
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

int DesktopHelper::exec(char** argv)
{
    const std::string helper = pathFor(executablePath());
    if (helper.empty()) {
        std::fprintf(stderr, "tolmwin: the window is not installed (no %s beside tolmwin)\n", Name);
        return 1;
    }
    ::execv(helper.c_str(), argv);
    // Reached only when execv failed, since success does not return; errno still holds its reason.
    std::fprintf(stderr, "tolmwin: cannot start %s: %s\n", helper.c_str(), std::strerror(errno));
    return 1;
}

} // namespace tolm
