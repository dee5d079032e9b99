#pragma once

#include <optional>
#include <string>

namespace tolm {

class DriveMap;

// Finds the directory list line behind a host path: the reverse of DriveMap::hostPath, checked
// against the list itself, since two drives may name nested directories.
class HostPathLine {
public:
    // The first line of the list at listPath whose host path is hostPath exactly (case and all).
    // Nothing when no line has it or the list cannot be opened. Throws IoError when a read fails.
    static std::optional<std::string> find(
        const std::string& listPath, const DriveMap& drives, const std::string& hostPath);
};

} // namespace tolm
