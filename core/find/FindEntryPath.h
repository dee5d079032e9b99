#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolm {

class DriveMap;

// The host path of a find result entry (a folder line joined with a found name), for the
// terminal and the clipboard.
class FindEntryPath {
public:
    // The folder's host path (DriveMap::hostPath, with its check that the path stays on its
    // drive) joined with the name, so that the "." and ".." entries keep their names. None when
    // the folder names no mapped drive or leaves it.
    static std::optional<std::string> hostPath(const DriveMap& drives, std::string_view entry);
};

} // namespace tolm
