#pragma once

#include <functional>

namespace tolm {

class DriveScanner;
struct ScanRequest;

// One scan's way over the drives, for the window's scan job and the command-line scan alike:
// the drives that a request names (C to Z less the excluded letters, drive C alone, or the
// append drive), one per-drive scan each, and the replacement of the list after a full scan.
// The first busy file ends the run. However the run ends short of its replacement (busy, an
// error, a kill), it lets go of its temporary list, which another scan may want next.
class DriveLoop {
public:
    // What the caller does at each step; every member may be left unset.
    struct Policy {
        // Each drive as its turn comes, a skipped one too: its letter.
        std::function<void(char letter)> announce;
        // A busy file ended the run, whose temporary list is already let go. May throw.
        std::function<void()> busy;
        // The drives are done; runs just before the replacement.
        std::function<void()> drivesDone;
    };

    enum class Outcome {
        Replaced, // a full scan put its new list in place
        Ended, // nothing to put in place: an append, no block written, or no drive named
        Busy,
    };

    // Runs request on scanner; the folders that could not be read are shown once the blocks are
    // in place. Throws what the scanner throws (IoError, JobKilled) and what the policy throws.
    static Outcome run(const ScanRequest& request, DriveScanner& scanner, const Policy& policy);

private:
    static Outcome runDrives(
        const ScanRequest& request, DriveScanner& scanner, const Policy& policy);
};

} // namespace tolm
