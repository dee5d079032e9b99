/*
 * Runs one scan from the terminal and turns its outcome into an exit status. The settings
 * directory and the drive map feed a scanner, which the scan object drives and reports through a
 * title on standard error. A scan cut short by a signal, a busy list and other failures arrive as
 * exceptions, each mapped to a status of its own.
 */
#include "ScanCommand.h"

#include "CommandLineScan.h"
#include "DriveMap.h"
#include "DriveScanner.h"
#include "IoError.h"
#include "KillPoint.h"
#include "SettingsFile.h"
#include "StderrMessageBox.h"
#include "TerminalTitle.h"
#include "TerminationSignals.h"
#include "WindowsDirectory.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace tolm {

int runScanCommand(const StartRequest& request)
{
    // A bad command line ends here, before signal handling is set up or the drives are looked at.
    if (!request.problem.empty()) {
        std::fprintf(stderr, "tolmwin: %s\nTry 'tolmwin --help'.\n", request.problem.c_str());
        return CommandLineScan::ExitUsage;
    }
    StderrMessageBox boxes;
    // Installed first and gone last: the scanner, the title and the temporary list all unwind
    // and clean up before the status is returned.
    TerminationSignals signals;
    auto fail = [&boxes](const std::exception& e, int status) {
        boxes.show(BoxKind::Error, e.what(), BoxButtons::Ok);
        return status;
    };
    try {
        const std::string directory = windowsDirectory();
        DriveScanner scanner(DriveMap::fromEnvironment(), directory, boxes);
        TerminalTitle title(STDERR_FILENO, std::getenv("TERM"));
        CommandLineScan scan(scanner, title);
        // The callback holds directory by reference, which works because directory is declared
        // before scan and so outlives it.
        scan.setSaveLastScan([&directory](const std::string& letters) {
            SettingsFile::inDirectory(directory).SaveLastScan(
                letters, SettingsFile::WhenMissing::Create);
        });
        CommandLineScan::Result result = scan.run(request);
        if (result == CommandLineScan::Result::NothingScanned)
            boxes.show(BoxKind::Error, CommandLineScan::NothingScannedText, BoxButtons::Ok);
        return CommandLineScan::exitStatus(result);
    } catch (const JobKilled&) {
        // No message here: the status alone tells which signal ended the scan.
        return CommandLineScan::exitStatusForSignal(TerminationSignals::received());
    } catch (const ListBusy& e) {
        // ListBusy is a std::exception too, so this handler must stand before the general one, or
        // a busy list would end with ExitFailed.
        return fail(e, CommandLineScan::ExitBusy);
    } catch (const std::exception& e) {
        return fail(e, CommandLineScan::ExitFailed);
    }
}

} // namespace tolm
