#pragma once

#include <string>

namespace tolm {

// The directory that holds the program's files: TOLMWIN_WINDIR if set, else
// $XDG_DATA_HOME/tolmwin (default ~/.local/share/tolmwin). Created when missing; never ends in
// a slash (but for "/"). Throws IoError when it cannot be created.
std::string windowsDirectory();

// windowsDirectory() joined with a file name, e.g. windowsFile("tolmwin.dat").
std::string windowsFile(const std::string& name);

} // namespace tolm
