#pragma once

#include <chrono>
#include <string>

namespace tolm {

class DriveScanner;

// A lookup that found nothing looks again on a fresh list, when that is quick to have: the list
// is older than OldList and the last full scan of the drives took under QuickScan. The drives
// rescanned are those of the list. At most one such rescan every OldList, since it leaves a
// list younger than that.
class MissRescan {
public:
    static constexpr std::chrono::seconds OldList { 10 };
    static constexpr std::chrono::seconds QuickScan { 2 };

    // Whether a lookup that found nothing in the list in windowsDirectory should rescan first.
    static bool due(const std::string& windowsDirectory, std::chrono::system_clock::time_point now);

    // Rescans the list's drives as a full scan does, into scanner's list; true when the new list
    // is in place. Quiet about a busy list (another scan is making one) and about failures, which
    // leave the list as it was. Throws JobKilled.
    static bool rescan(DriveScanner& scanner);
};

} // namespace tolm
