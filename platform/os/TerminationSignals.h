#pragma once

#include <atomic>

namespace tolm {

// Turns SIGINT, SIGTERM and SIGHUP into a kill request for the thread that creates it, so that
// a command-line scan unwinds at its next folder (or at once from a slow system call, which
// the signal interrupts) and cleans up instead of dying in the middle. One at a time per
// process; a signal that was ignored at the start (nohup) stays ignored, and the previous
// handlers come back on destruction.
class TerminationSignals {
public:
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The number of the first signal that came, 0 while none has.
    static int received();
};

} // namespace tolm
