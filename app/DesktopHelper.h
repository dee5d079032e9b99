#pragma once

#include "ProgramFile.h"

#include <optional>
#include <string>

namespace tolm {

// The program of the window, the tray and the desktop search: tolmwin-desktop, which links Qt,
// so that tolmwin itself starts without it. Installed in lib/tolmwin beside the prefix's bin;
// in the build tree it lies beside tolmwin.
class DesktopHelper {
public:
    // The helper that goes with the program at self (an absolute path): beside it, else in
    // ../lib/tolmwin when that folder and the helper belong to root or to this user and no one
    // else may write them. Nothing when there is none.
    static std::optional<ProgramFile> find(const std::string& self);

    // Replaces this process by the helper with the same arguments (argv as main got it).
    // Returns only when that failed, with the exit status after a message on standard error.
    static int exec(char** argv);

    static constexpr const char* Name = "tolmwin-desktop";
};

} // namespace tolm
