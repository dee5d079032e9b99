/*
 * Records a signal in static atomics and points the creating thread's kill flag at one of them, so
 * that the thread can notice the request at its next check. The recorded number outlives the
 * object and is cleared when the next one is constructed.
 */
#include "TerminationSignals.h"

#include "KillPoint.h"

#include <csignal>

namespace tolm {

namespace {

constexpr int handled[] = { SIGINT, SIGTERM, SIGHUP };

std::atomic<bool> s_requested { false };
std::atomic<int> s_signal { 0 };
struct sigaction s_previous[std::size(handled)];

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
    "a signal handler may only touch lock-free atomics");

void onSignal(int number)
{
    int none = 0;
    // Succeeds only while the number is 0, so SIGINT followed by SIGTERM leaves SIGINT. The
    // release store that follows publishes the number together with the request.
    s_signal.compare_exchange_strong(none, number);
    s_requested.store(true, std::memory_order_release);
}

} // namespace

TerminationSignals::TerminationSignals()
{
    // Cleared before the handlers go in, so that a signal arriving during setup is not lost.
    s_requested = false;
    s_signal = 0;
    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a blocked listing must return with EINTR
    for (std::size_t i = 0; i < std::size(handled); ++i) {
        ::sigaction(handled[i], nullptr, &s_previous[i]);
        // Ignored when we start (nohup, a background job): it stays ignored.
        if (s_previous[i].sa_handler != SIG_IGN)
            ::sigaction(handled[i], &action, nullptr);
    }
    setThreadKillFlag(&s_requested);
}

TerminationSignals::~TerminationSignals()
{
    setThreadKillFlag(nullptr);
    for (std::size_t i = 0; i < std::size(handled); ++i)
        ::sigaction(handled[i], &s_previous[i], nullptr);
}

int TerminationSignals::received()
{
    return s_signal.load();
}

} // namespace tolm
