#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <optional>

namespace tolm {

// Starts and reclaims the native threads of the worker-thread component. The component takes the
// system's launcher; tests wrap it to make a start fail, be late, or a wait fail.
class ThreadLauncher {
public:
    virtual ~ThreadLauncher() = default;

    // Starts body on a new thread with stackSize bytes of stack (0: the system default). Returns
    // the thread, or nothing when it cannot be created (body is then dropped unrun).
    virtual std::optional<pthread_t> start(std::size_t stackSize, std::function<void()> body) = 0;

    // Waits for the thread to end and reclaims it. False when the wait fails; the thread must
    // not be waited for again either way.
    virtual bool join(pthread_t thread) = 0;

    // The launcher of real POSIX threads.
    static ThreadLauncher& system();
};

} // namespace tolm
