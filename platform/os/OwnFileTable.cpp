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

// ThreadSanitizer knows one table per process, and takes a number that two tables use for two
// files at once for a race: under it, threads share the table, as where the system refuses.
#if defined(__SANITIZE_THREAD__)
constexpr bool underThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool underThreadSanitizer = true;
#else
constexpr bool underThreadSanitizer = false;
#endif
#else
constexpr bool underThreadSanitizer = false;
#endif

} // namespace

void OwnFileTable::refuseForTesting(bool refuse)
{
    refused = refuse;
}

bool OwnFileTable::take(std::initializer_list<int> keep)
{
    if (underThreadSanitizer || refused || ::unshare(CLONE_FILES) != 0)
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
