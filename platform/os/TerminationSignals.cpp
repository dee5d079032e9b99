#include "TerminationSignals.h"

#include "KillPoint.h"
#include "ThreadSignal.h"
#include "UnfinishedFiles.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <system_error>
#include <unistd.h>

namespace tolm {

namespace {

constexpr int handled[] = { SIGINT, SIGTERM, SIGHUP };
constexpr char SignalByte = 's';
constexpr char DoneByte = 'd';

std::atomic<bool> s_requested { false };
std::atomic<int> s_signal { 0 };
std::atomic<int> s_wake { -1 }; // the write end of the watcher's pipe
struct sigaction s_previous[std::size(handled)];

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
    "a signal handler may only touch lock-free atomics");

void onSignal(int number)
{
    const int savedErrno = errno;
    int none = 0;
    s_signal.compare_exchange_strong(none, number);
    s_requested.store(true, std::memory_order_release);
    // write() is safe in a handler; a full pipe already holds a wake-up.
    const int wake = s_wake.load();
    if (wake >= 0) {
        ssize_t ignored = ::write(wake, &SignalByte, 1);
        (void)ignored;
    }
    errno = savedErrno;
}

// The next byte, or 0 when none came within timeout (negative: no limit).
char nextByte(int fd, int timeoutMs)
{
    pollfd wait { fd, POLLIN, 0 };
    int ready;
    do
        ready = ::poll(&wait, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    char byte = 0;
    if (ready > 0 && ::read(fd, &byte, 1) != 1)
        byte = 0;
    return byte;
}

} // namespace

TerminationSignals::TerminationSignals(Ending ending)
    : m_ending(ending)
    , m_owner(::pthread_self())
{
    s_requested = false;
    s_signal = 0;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) == 0) {
        m_wakeRead.reset(ends[0]);
        m_wakeWrite.reset(ends[1]);
        ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
        s_wake = ends[1];
    }
    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a blocked listing must return with EINTR
    sigemptyset(&m_signals);
    for (std::size_t i = 0; i < std::size(handled); ++i) {
        ::sigaction(handled[i], nullptr, &s_previous[i]);
        // Ignored when we start (nohup, a background job): it stays ignored.
        if (s_previous[i].sa_handler != SIG_IGN) {
            ::sigaction(handled[i], &action, nullptr);
            sigaddset(&m_signals, handled[i]);
        }
    }
    // A signal sent to the process goes to a thread that does not block it, and a thread stuck
    // in a call that only a fatal signal ends (a stalled FUSE filesystem) would keep it pending
    // for ever, its handler never run. The watcher alone takes the signals of a job that
    // unwinds; the threads that the owner starts from now on inherit its mask.
    if (m_ending == Ending::Unwind && m_wakeRead.isOpen())
        ::pthread_sigmask(SIG_BLOCK, &m_signals, &m_ownerMask);
    if (m_wakeRead.isOpen()) {
        ThreadSignal::install();
        try {
            m_watcher = std::thread([this] { watch(); });
        } catch (const std::system_error&) {
            // No thread to spare (a limit of memory): the signals come to the owner as before,
            // and its job unwinds at its next kill point.
            if (m_ending == Ending::Unwind)
                ::pthread_sigmask(SIG_SETMASK, &m_ownerMask, nullptr);
        }
    }
    setThreadKillFlag(&s_requested);
    setThreadKillToken(m_stop.get_token());
}

TerminationSignals::~TerminationSignals()
{
    setThreadKillFlag(nullptr);
    setThreadKillToken({});
    for (std::size_t i = 0; i < std::size(handled); ++i)
        ::sigaction(handled[i], &s_previous[i], nullptr);
    s_wake = -1;
    if (m_watcher.joinable()) {
        ssize_t ignored = ::write(m_wakeWrite.get(), &DoneByte, 1);
        (void)ignored;
        m_watcher.join();
        if (m_ending == Ending::Unwind)
            ::pthread_sigmask(SIG_SETMASK, &m_ownerMask, nullptr);
    }
}

int TerminationSignals::received()
{
    return s_signal.load();
}

void TerminationSignals::endNow()
{
    UnfinishedFiles::removeAllNow();
    ::_exit(128 + s_signal.load());
}

// The first signal stops the owner's job and its threads (the stop reaches every wait and every
// pool linked to it); the owner is interrupted again and again, since a signal may come just
// before it enters a slow call. Past Bound the process ends however far the unwinding got.
void TerminationSignals::watch()
{
    ::pthread_sigmask(SIG_UNBLOCK, &m_signals, nullptr);
    for (;;) {
        const char byte = nextByte(m_wakeRead.get(), -1);
        if (byte == DoneByte)
            return;
        if (byte != SignalByte)
            continue;
        if (m_ending == Ending::Exit)
            endNow();
        m_stop.request_stop();
        const auto deadline = std::chrono::steady_clock::now() + Bound;
        while (std::chrono::steady_clock::now() < deadline) {
            ThreadSignal::interrupt(m_owner);
            if (nextByte(m_wakeRead.get(), 5) == DoneByte)
                return;
        }
        endNow();
    }
}

} // namespace tolm
