/*
 * Walks the drives of one request through the scanner and, after a full scan, swaps the temporary
 * list in. run() wraps runDrives() so that an exception from the scanner or a policy callback also
 * drops the temporary list. An append writes to the list itself and returns before the swap.
 */
#include "DriveLoop.h"

#include "DriveScanner.h"
#include "ScanJob.h"
#include "ScanRecord.h"

#include <chrono>

namespace tolm {

DriveLoop::Outcome DriveLoop::run(
    const ScanRequest& request, DriveScanner& scanner, const Policy& policy)
{
    try {
        return runDrives(request, scanner, policy);
    } catch (...) {
        scanner.abandonRun();
        throw;
    }
}

DriveLoop::Outcome DriveLoop::runDrives(
    const ScanRequest& request, DriveScanner& scanner, const Policy& policy)
{
    const auto started = std::chrono::steady_clock::now();
    scanner.setScanMode(request.mode);
    scanner.beginRun();
    // The scanner clears this once a drive is ready and has started the file; if C is not ready, D
    // starts it.
    bool first = request.mode != DriveScanner::ScanModeAppend;

    // Scans one drive; false when its file was busy and the run has ended.
    auto scans = [&](DriveNumber drive, bool skipped = false) {
        if (policy.announce)
            policy.announce(drive.letter());
        // Only a busy file gives true. A drive that is not ready gives false, so the loop goes on
        // to the next.
        if (skipped || !scanner.ButtonXClick(drive, first))
            return true;
        scanner.abandonRun();
        if (policy.busy)
            policy.busy();
        return false;
    };

    switch (request.mode) {
    case DriveScanner::ScanModeNone:
        return Outcome::Ended;
    case DriveScanner::ScanModeAllExcept:
    case DriveScanner::ScanModeAll:
        for (DriveNumber drive : DriveNumber::CToZ()) {
            bool skipped = request.mode == DriveScanner::ScanModeAllExcept
                && ScanJob::excludes(request.excluded, drive.letter());
            if (!scans(drive, skipped))
                return Outcome::Busy;
        }
        break;
    case DriveScanner::ScanModeDriveC:
        if (!scans(DriveNumber::C()))
            return Outcome::Busy;
        break;
    case DriveScanner::ScanModeAppend:
        if (!scans(request.appendDrive))
            return Outcome::Busy;
        if (policy.drivesDone)
            policy.drivesDone();
        scanner.reportUnreadable();
        return Outcome::Ended;
    }
    if (policy.drivesDone)
        policy.drivesDone();
    // Asked before the swap, which resets the scanner's mark of a written block.
    const bool replaces = scanner.wroteBlock();
    scanner.FixTempFileSwap();
    scanner.reportUnreadable();
    if (!replaces)
        return Outcome::Ended;
    // The steady clock measures the duration, so a change of the system time during the scan does
    // not distort it.
    ScanRecord { std::chrono::system_clock::now(),
        std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started) }
        .write(scanner.windowsDirectory());
    return Outcome::Replaced;
}

} // namespace tolm
