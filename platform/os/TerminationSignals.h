#pragma once

#include "UniqueFd.h"

#include <chrono>
#include <csignal>
#include <pthread.h>
#include <stop_token>
#include <thread>

namespace tolm {

// Turns SIGINT, SIGTERM and SIGHUP into the end of the process within Bound, on any number of
// threads. With Ending::Unwind (a command-line scan) the signal is a kill request for the job of
// the thread that creates this, which its worker threads share: each unwinds at its next folder
// or wait, or at once from a slow system call, which is interrupted, and cleans up. Past Bound
// (a thread stuck in a call that no signal ends, as on a stalled FUSE or network filesystem)
// the process removes the files it has not finished (UnfinishedFiles) and exits with 128 plus
// the signal's number without waiting for it. With Ending::Exit (the window, the tray) it does
// that at once. One at a time per process; a signal that was ignored at the start (nohup) stays
// ignored, and the previous handlers come back on destruction.
class TerminationSignals {
public:
    enum class Ending { Unwind, Exit };
    static constexpr std::chrono::milliseconds Bound { 400 };

    explicit TerminationSignals(Ending ending = Ending::Unwind);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The number of the first signal that came, 0 while none has.
    static int received();

private:
    void watch();
    [[noreturn]] static void endNow();

    const Ending m_ending;
    const pthread_t m_owner;
    std::stop_source m_stop; // the owner's kill request
    UniqueFd m_wakeRead; // a byte for each signal, and one for the end of this object
    UniqueFd m_wakeWrite;
    sigset_t m_signals; // those handled here
    sigset_t m_ownerMask; // the owner's mask before
    std::thread m_watcher;
};

} // namespace tolm
