/*
 * Ties a scan job to its window side: run() hands DriveLoop callbacks that forward to the sink,
 * then turns the loop's outcome into the job's.
 */
#include "ScanJob.h"

#include "DriveLoop.h"
#include "DriveScanner.h"

namespace tolm {

std::string ScanJob::scanningToolTip(char letter)
{
    return std::string("Tolm Scanning Drive ") + letter + ".";
}

bool ScanJob::excludes(std::string_view excluded, char letter)
{
    // Case-sensitive: "CD" excludes 'D' but not 'd'; an empty string excludes nothing.
    return excluded.find(letter) != std::string_view::npos;
}

ScanJob::Outcome ScanJob::run(const ScanRequest& request, DriveScanner& scanner, Sink& sink)
{
    sink.ThreadSafetyON();
    DriveLoop::Policy policy;
    policy.announce = [&sink](char letter) { sink.setTrayToolTip(scanningToolTip(letter)); };
    // The job stops itself, as the window's busy state would otherwise stay on.
    policy.busy = [&sink] {
        // Must precede stopAllScans(), which may unwind this thread and never return here.
        sink.ThreadSafetyOFF();
        sink.stopAllScans();
    };
    policy.drivesDone = [&sink] { sink.setTrayToolTip(IdleToolTip); };
    // Stopped is returned only if stopAllScans() came back.
    return DriveLoop::run(request, scanner, policy) == DriveLoop::Outcome::Busy
        ? Outcome::Stopped
        : Outcome::Completed;
}

} // namespace tolm
