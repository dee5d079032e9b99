#include "FindEntryPath.h"

#include "DriveMap.h"
#include "ListLine.h"

namespace tolm {

std::optional<std::string> FindEntryPath::hostPath(const DriveMap& drives, std::string_view entry)
{
    size_t slash = entry.rfind('\\');
    if (slash == std::string_view::npos || slash + 1 == entry.size())
        return std::nullopt;
    // A name found in a root line's folder follows the root's backslash directly.
    std::string_view folder = entry.substr(0, slash + 1 == RootLineLength ? RootLineLength : slash);
    std::optional<std::string> host = drives.hostPath(folder);
    if (!host)
        return std::nullopt;
    if (host->back() != '/')
        *host += '/';
    *host += entry.substr(slash + 1);
    return host;
}

} // namespace tolm
