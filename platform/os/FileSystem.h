#pragma once

#include <string>

namespace tolm {

// True when hostPath names an existing directory (a symbolic link to one included).
bool isExistingFolder(const std::string& hostPath);

// hostPath with every symbolic link, "." and ".." resolved; hostPath itself when it cannot be.
std::string canonicalPath(const std::string& hostPath);

// The absolute path of the running program (/proc/self/exe); empty when it cannot be read.
std::string executablePath();

} // namespace tolm
