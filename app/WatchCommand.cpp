#include "WatchCommand.h"

#include "DriveMap.h"
#include "DriveScanner.h"
#include "KillPoint.h"
#include "ListIndexKeeper.h"
#include "ListWatcher.h"
#include "ProcessLock.h"
#include "ScanRecord.h"
#include "StderrMessageBox.h"
#include "TerminalOutput.h"
#include "TerminationSignals.h"
#include "WindowsDirectory.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

namespace tolm {

namespace {

constexpr int ExitAnotherWatcher = 75; // as sysexits' EX_TEMPFAIL, as a busy scan

} // namespace

int runWatchCommand(std::size_t watchLimit, TerminalOutput& output)
{
    StderrMessageBox boxes;
    TerminationSignals signals;
    // The signals come in only while the watcher waits, so that none cuts a revision short:
    // each ends whole, and the watcher then ends.
    sigset_t stopping, waiting;
    sigemptyset(&stopping);
    for (int signal : { SIGINT, SIGTERM, SIGHUP })
        sigaddset(&stopping, signal);
    ::pthread_sigmask(SIG_BLOCK, &stopping, &waiting);
    struct Unblock {
        sigset_t mask;
        ~Unblock() { ::pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } unblock { waiting };

    const std::string directory = windowsDirectory();
    const std::string lockPath = joinPath(directory, ListWatcher::LockName);
    const ProcessLock lock = ProcessLock::take(lockPath);
    if (!lock.held() && lock.error()) {
        output.message("tolmwin: cannot watch: " + lockPath + ": " + std::strerror(lock.error()));
        return TerminalOutput::Trouble;
    }
    if (!lock.held()) {
        output.message(
            "tolmwin: another watcher keeps the directory list in " + directory + " fresh already");
        return ExitAnotherWatcher;
    }
    DriveScanner scanner(DriveMap::fromEnvironment(), directory, boxes);
    if (::access(scanner.listPath().c_str(), F_OK) != 0) {
        output.notScanned();
        return TerminalOutput::Trouble;
    }
    ListWatcher::Options options;
    options.watchLimit = watchLimit;
    if (const char* home = std::getenv("HOME"))
        options.home = home;
    ListWatcher watcher(scanner, options);
    // Each splice leaves the index stale until the keeper has made it anew, a moment later.
    ListIndexKeeper indexKeeper(scanner.listPath());
    watcher.setListReplaced([&indexKeeper] { indexKeeper.listChanged(); });
    watcher.setTrouble([&output](const std::string& text) { output.message("tolmwin: " + text); });
    try {
        watcher.start();
        output.message("tolmwin: " + watcher.freshness(ScanRecord::read(directory), true));
        watcher.run(-1, &waiting);
    } catch (const JobKilled&) { }
    return TerminalOutput::Done;
}

} // namespace tolm
