#include "OwnFileTable.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <sched.h>
#include <unistd.h>
#include <vector>

namespace tolm {

namespace {
std::atomic<bool> refused { false };
} // namespace

void OwnFileTable::refuseForTesting(bool refuse)
{
    refused = refuse;
}

bool OwnFileTable::take(std::initializer_list<int> keep)
{
    if (refused || ::unshare(CLONE_FILES) != 0)
        return false;
    std::vector<int> kept(keep);
    std::sort(kept.begin(), kept.end());
    unsigned from = 0;
    for (int fd : kept) {
        if (fd < 0 || unsigned(fd) < from)
            continue;
        if (unsigned(fd) > from)
            ::close_range(from, unsigned(fd) - 1, 0);
        from = unsigned(fd) + 1;
    }
    // Without close_range (before Linux 5.9) the copies stay until the thread ends.
    ::close_range(from, UINT_MAX, 0);
    return true;
}

} // namespace tolm
