#include "DesktopHelper.h"

#include "FileSystem.h"

#include <cstdio>
#include <cstring>

namespace tolm {

std::optional<ProgramFile> DesktopHelper::find(const std::string& self)
{
    size_t slash = self.find_last_of('/');
    if (slash == std::string::npos)
        return std::nullopt;
    const std::string directory = self.substr(0, slash);
    // Beside the program first: a build tree. The installed place is taken only when nobody
    // else could have put a program there (a build under /tmp would otherwise run whatever
    // another user left in /tmp/lib/tolmwin).
    if (auto beside = ProgramFile::find(directory, Name, ProgramFile::Trust::Any))
        return beside;
    return ProgramFile::find(directory + "/../lib/tolmwin", Name, ProgramFile::Trust::Owned);
}

int DesktopHelper::exec(char** argv)
{
    const std::optional<ProgramFile> helper = find(executablePath());
    if (!helper) {
        std::fprintf(stderr,
            "tolmwin: the window is not installed (no %s beside tolmwin, nor one in "
            "../lib/tolmwin that only root or you may change)\n",
            Name);
        return 1;
    }
    const int err = helper->exec(argv);
    std::fprintf(
        stderr, "tolmwin: cannot start %s: %s\n", helper->path().c_str(), std::strerror(err));
    return 1;
}

} // namespace tolm
