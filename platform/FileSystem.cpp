/*
 * Asks stat(), which follows symbolic links, so a link to a folder counts.
 */
#include "FileSystem.h"

#include <sys/stat.h>

namespace tolm {

bool isExistingFolder(const std::string& hostPath)
{
    struct stat st;
    return !hostPath.empty() && ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace tolm
