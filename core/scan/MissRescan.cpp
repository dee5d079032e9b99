/*
 * Judges by the list's age and the record of the last scan whether a rescan is worth its time, and
 * runs it as a scan of all drives except those the list lacks.
 */
#include "MissRescan.h"

#include "DriveLoop.h"
#include "DriveNumber.h"
#include "DriveScanner.h"
#include "IoError.h"
#include "ListWatcher.h"
#include "ScanJob.h"
#include "ScanRecord.h"
#include "WindowsDirectory.h"

#include <sys/stat.h>

namespace tolm {

bool MissRescan::due(const std::string& windowsDirectory, std::chrono::system_clock::time_point now)
{
    struct stat st;
    if (::stat(joinPath(windowsDirectory, "tolmwin.dat").c_str(), &st) != 0)
        return false;
    const auto changed = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(st.st_mtim.tv_sec)
            + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    const std::optional<ScanRecord> last = ScanRecord::read(windowsDirectory);
    // Both ages must pass: a list changed 12 seconds ago whose scan ended 8 seconds ago is not
    // due. A time in the future gives a negative age, so it is not due either.
    return now - changed > OldList && last && last->took < QuickScan && now - last->ended > OldList;
}

bool MissRescan::rescan(DriveScanner& scanner)
{
    std::size_t lines = 0;
    const std::set<char> listed = ListWatcher::listedDrives(scanner.listPath(), lines);
    // With nothing listed, the loop below would exclude every drive.
    if (listed.empty())
        return false;
    ScanRequest request { DriveScanner::ScanModeAllExcept, {} };
    // A list of C and E excludes D and F to Z.
    for (DriveNumber drive : DriveNumber::CToZ())
        if (!listed.contains(drive.letter()))
            request.excluded += drive.letter();
    try {
        return DriveLoop::run(request, scanner, {}) == DriveLoop::Outcome::Replaced;
    } catch (const IoError&) {
        return false;
    }
}

} // namespace tolm
