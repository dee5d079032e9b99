#pragma once

#include "DriveNumber.h"
#include "DriveScanner.h"

#include <string>
#include <string_view>

namespace tolm {

// What a requester sets on the main thread just before it starts a scan job.
struct ScanRequest {
    DriveScanner::ScanMode mode = DriveScanner::ScanModeNone;
    std::string excluded {}; // all-except: the letters to skip, upper case
    DriveNumber appendDrive = DriveNumber::C(); // append: the drive of the entry's first character
};

// The body of a scan job: the drives that the request names, one per-drive scan each, the
// progress in the tray icon's tool tip, and the replacement of the list after a full scan.
class ScanJob {
public:
    // The window side of a job; every call comes from the job's thread.
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual void ThreadSafetyON() = 0;
        virtual void ThreadSafetyOFF() = 0;
        virtual void setTrayToolTip(const std::string& text) = 0;
        // Stops every scan job, this one included; a real one unwinds the caller.
        virtual void stopAllScans() = 0;
    };

    enum class Outcome { Completed, Stopped };

    static constexpr const char* IdleToolTip = "Tolm for Windows 95";

    // "Tolm Scanning Drive " + letter + ".".
    static std::string scanningToolTip(char letter);

    // Whether the all-except scan skips the drive: its letter occurs anywhere in excluded.
    static bool excludes(std::string_view excluded, char letter);

    // Runs the job. Returns Stopped when a per-drive scan found its file busy: the busy state
    // has then been cleared and stopAllScans() called, and nothing more was scanned or replaced.
    // Throws what the scanner throws (IoError, JobKilled). A job that does not reach its
    // replacement leaves no temporary list behind.
    static Outcome run(const ScanRequest& request, DriveScanner& scanner, Sink& sink);
};

} // namespace tolm
