/*
 * Starts each thread by handing it a heap-allocated callable, whose ownership moves to the thread
 * only once pthread_create has succeeded.
 */
#include "ThreadLauncher.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace tolm {

namespace {

void* trampoline(void* arg)
{
    // Takes ownership before the call, so the callable and its captures are freed on the thread
    // itself when the body ends.
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
    (*body)();
    return nullptr;
}

class PosixThreadLauncher : public ThreadLauncher {
public:
    std::optional<pthread_t> start(std::size_t stackSize, std::function<void()> body) override
    {
        pthread_attr_t attr;
        if (pthread_attr_init(&attr) != 0)
            return std::nullopt;
        if (stackSize > 0) {
            const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
            std::size_t size = std::max<std::size_t>(stackSize, PTHREAD_STACK_MIN);
            // Rounds up to whole pages, because pthread_attr_setstacksize may refuse other sizes:
            // with 4096-byte pages, 1000000 becomes 1003520.
            size = (size + page - 1) / page * page;
            pthread_attr_setstacksize(&attr, size);
        }
        auto owned = std::make_unique<std::function<void()>>(std::move(body));
        pthread_t thread;
        // A failed create never runs trampoline, so owned still holds the callable and frees it on
        // return.
        const int rc = pthread_create(&thread, &attr, trampoline, owned.get());
        pthread_attr_destroy(&attr);
        if (rc != 0)
            return std::nullopt;
        owned.release(); // the thread owns it now
        return thread;
    }

    bool join(pthread_t thread) override { return pthread_join(thread, nullptr) == 0; }
};

} // namespace

ThreadLauncher& ThreadLauncher::system()
{
    static PosixThreadLauncher launcher;
    return launcher;
}

} // namespace tolm
