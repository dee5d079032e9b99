#pragma once

#include <string>

namespace tolm {

// The directory that holds the program's files: TOLMWIN_WINDIR if set, else
// $XDG_DATA_HOME/tolmwin (default ~/.local/share/tolmwin). Created when missing; never ends in
// a slash (but for "/"). Throws IoError when it cannot be created. Read once, by the start-up
// of each way the program runs, and handed to whatever needs the files.
std::string windowsDirectory();

// A directory joined with a file name, without doubling the slash of "/".
std::string joinPath(const std::string& directory, const std::string& name);

// The directory list (tolmwin.dat) of a Windows directory.
std::string listFileIn(const std::string& windowsDirectory);

} // namespace tolm
