#include "WatchCommand.h"

#include "DriveMap.h"
#include "DriveScanner.h"
#include "ListIndexKeeper.h"
#include "ListWatcher.h"
#include "ProcessLock.h"
#include "ScanRecord.h"
#include "StderrMessageBox.h"
#include "TerminalOutput.h"
#include "UniqueFd.h"
#include "WindowsDirectory.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace tolm {

namespace {

constexpr int ExitAnotherWatcher = 75; // as sysexits' EX_TEMPFAIL, as a busy scan

} // namespace

int runWatchCommand(std::size_t watchLimit, TerminalOutput& output)
{
    StderrMessageBox boxes;
    // The signals are read only where the watcher waits (a descriptor of signals among those it
    // polls), so that none cuts a revision or a rescan short: each ends whole, and the watcher
    // then ends with 0. Blocked before any thread starts, so that every thread blocks them.
    sigset_t stopping, before;
    sigemptyset(&stopping);
    for (int signal : { SIGINT, SIGTERM, SIGHUP })
        sigaddset(&stopping, signal);
    ::pthread_sigmask(SIG_BLOCK, &stopping, &before);
    struct Unblock {
        sigset_t mask;
        ~Unblock() { ::pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } unblock { before };
    const UniqueFd signals(::signalfd(-1, &stopping, SFD_CLOEXEC));
    if (!signals.isOpen()) {
        output.message(std::string("tolmwin: cannot watch for signals: ") + std::strerror(errno));
        return TerminalOutput::Trouble;
    }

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
    // Each splice leaves the index stale until the keeper has made it anew, a moment later. It
    // is told of every revision, and a list that a scan puts in place comes with its index: a
    // look by a timer would only wake an idle watcher.
    ListIndexKeeper indexKeeper(scanner.listPath(), ListIndexKeeper::OnlyWhenTold);
    watcher.setListReplaced([&indexKeeper] { indexKeeper.listChanged(); });
    watcher.setTrouble([&output](const std::string& text) { output.message("tolmwin: " + text); });
    watcher.start();
    char took[32];
    std::snprintf(
        took, sizeof took, "; watches set in %.2f s", watcher.watchesTook().count() / 1000.0);
    output.message("tolmwin: " + watcher.freshness(ScanRecord::read(directory), true) + took);
    watcher.run(signals.get(), nullptr);
    // Taken, so that it does not end the process once unblocked.
    signalfd_siginfo taken;
    (void)!::read(signals.get(), &taken, sizeof taken);
    return TerminalOutput::Done;
}

} // namespace tolm
