#include "ThreadSignal.h"

#include <csignal>
#include <mutex>

namespace tolm {

namespace {

// The default action of SIGURG is to ignore it, so a stray one can never end the process.
constexpr int kInterruptSignal = SIGURG;

void onInterrupt(int) { }

} // namespace

void ThreadSignal::install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action { };
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0; // no SA_RESTART: the blocked call must return EINTR
        sigaction(kInterruptSignal, &action, nullptr);
    });
}

void ThreadSignal::interrupt(pthread_t thread)
{
    install();
    pthread_kill(thread, kInterruptSignal);
}

} // namespace tolm
