#pragma once

#include <pthread.h>

namespace tolm {

// Wakes a thread that is blocked in a slow system call (a read from a pipe, a wait on a socket or
// a network filesystem): the call fails with EINTR, and the job's kill check then unwinds it.
class ThreadSignal {
public:
    // Installs the process-wide no-op handler, without SA_RESTART so that interrupted calls are
    // not resumed. Idempotent and thread-safe; interrupt() calls it too.
    static void install();

    // Sends the signal to a thread. The caller guarantees the thread has not ended yet (a thread
    // id is only valid until the thread is joined).
    static void interrupt(pthread_t thread);
};

} // namespace tolm
