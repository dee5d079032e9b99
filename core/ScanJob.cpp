#include "ScanJob.h"

#include "DriveScanner.h"

namespace tolm {

namespace {

constexpr std::uint8_t driveC = 3;
constexpr std::uint8_t driveZ = 26;

} // namespace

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

    auto announce = [&](std::uint8_t drive) {
        sink.setTrayToolTip(scanningToolTip(DriveScanner::letterOf(drive)));
    };
    // Scans one drive; true when its file was busy and the job has stopped itself.
    auto stopsAt = [&](std::uint8_t drive) {
        if (!scanner.ButtonXClick(drive, first))
            return false;
        scanner.abandonRun();
        sink.ThreadSafetyOFF();
        sink.stopAllScans();
        return true;
    };

    switch (request.mode) {
    case DriveScanner::ScanModeAllExcept:
    case DriveScanner::ScanModeAll:
        for (std::uint8_t drive = driveC; drive <= driveZ; ++drive) {
            announce(drive);
            bool skipped = request.mode == DriveScanner::ScanModeAllExcept
                && excludes(request.excluded, DriveScanner::letterOf(drive));
            if (!skipped && stopsAt(drive))
                return Outcome::Stopped;
        }
        break;
    case DriveScanner::ScanModeDriveC:
        announce(driveC);
        if (stopsAt(driveC))
            return Outcome::Stopped;
        break;
    case DriveScanner::ScanModeAppend:
        announce(request.appendDrive);
        if (stopsAt(request.appendDrive))
            return Outcome::Stopped;
        sink.setTrayToolTip(IdleToolTip);
        return Outcome::Completed;
    default:
        return Outcome::Completed;
    }
    sink.setTrayToolTip(IdleToolTip);
    scanner.FixTempFileSwap();
    return Outcome::Completed;
}

} // namespace tolm
