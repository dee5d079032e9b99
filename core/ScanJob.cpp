#include "ScanJob.h"

#include "DriveScanner.h"

namespace tolm {

std::string ScanJob::scanningToolTip(char letter)
{
    return std::string("Tolm Scanning Drive ") + letter + ".";
}

bool ScanJob::excludes(std::string_view excluded, char letter)
{
    return excluded.find(letter) != std::string_view::npos;
}

ScanJob::Outcome ScanJob::run(const ScanRequest& request, DriveScanner& scanner, Sink& sink)
{
    // However the job ends short of its replacement (an error, a kill between two drives), it
    // lets go of its temporary list, which another scan may want next.
    try {
        return runDrives(request, scanner, sink);
    } catch (...) {
        scanner.abandonRun();
        throw;
    }
}

ScanJob::Outcome ScanJob::runDrives(const ScanRequest& request, DriveScanner& scanner, Sink& sink)
{
    sink.ThreadSafetyON();
    scanner.setScanMode(request.mode);
    scanner.beginRun();
    bool first = request.mode != DriveScanner::ScanModeAppend;

    auto announce
        = [&](DriveNumber drive) { sink.setTrayToolTip(scanningToolTip(drive.letter())); };
    // Scans one drive; true when its file was busy and the job has stopped itself.
    auto stopsAt = [&](DriveNumber drive) {
        if (!scanner.ButtonXClick(drive, first))
            return false;
        scanner.abandonRun();
        sink.ThreadSafetyOFF();
        sink.stopAllScans();
        return true;
    };

    switch (request.mode) {
    case DriveScanner::ScanModeNone:
        return Outcome::Completed;
    case DriveScanner::ScanModeAllExcept:
    case DriveScanner::ScanModeAll:
        for (DriveNumber drive : DriveNumber::CToZ()) {
            announce(drive);
            bool skipped = request.mode == DriveScanner::ScanModeAllExcept
                && excludes(request.excluded, drive.letter());
            if (!skipped && stopsAt(drive))
                return Outcome::Stopped;
        }
        break;
    case DriveScanner::ScanModeDriveC:
        announce(DriveNumber::C());
        if (stopsAt(DriveNumber::C()))
            return Outcome::Stopped;
        break;
    case DriveScanner::ScanModeAppend:
        announce(request.appendDrive);
        if (stopsAt(request.appendDrive))
            return Outcome::Stopped;
        sink.setTrayToolTip(IdleToolTip);
        return Outcome::Completed;
    }
    sink.setTrayToolTip(IdleToolTip);
    scanner.FixTempFileSwap();
    return Outcome::Completed;
}

} // namespace tolm
