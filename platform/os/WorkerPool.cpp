#include "WorkerPool.h"

#include "IoError.h"
#include "KillPoint.h"
#include "ThreadSignal.h"

#include <chrono>
#include <sched.h>
#include <system_error>

namespace tolm {

namespace {

WorkerPool::Launcher& launcher()
{
    static WorkerPool::Launcher current;
    return current;
}

// How often a thread stuck in a slow call is interrupted again while the pool stops: a signal
// may come just before the call.
constexpr std::chrono::milliseconds InterruptAgain { 1 };

} // namespace

unsigned WorkerPool::affinityCores()
{
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

WorkerPool::Launcher WorkerPool::setLauncher(Launcher replacement)
{
    Launcher previous = std::move(launcher());
    launcher() = std::move(replacement);
    return previous;
}

WorkerPool::WorkerPool(unsigned threads, std::function<void(unsigned index)> body,
    std::function<void(std::exception_ptr failure)> failed)
    : m_body(std::move(body))
    , m_failed(std::move(failed))
{
    m_killLink = std::make_unique<std::stop_callback<std::function<void()>>>(
        threadKillToken(), [this] { m_stop.request_stop(); });
    m_threads.reserve(threads);
    try {
        for (unsigned i = 0; i < threads; ++i) {
            std::function<void()> run = [this, i, stop = m_stop.get_token()] {
                setThreadKillToken(stop);
                try {
                    m_body(i);
                } catch (...) {
                    m_failed(std::current_exception());
                }
                m_serving.fetch_sub(1, std::memory_order_release);
            };
            m_serving.fetch_add(1, std::memory_order_relaxed);
            try {
                m_threads.push_back(launcher() ? launcher()(std::move(run)) : std::thread(run));
            } catch (...) {
                m_serving.fetch_sub(1, std::memory_order_relaxed);
                throw;
            }
        }
    } catch (const std::system_error& error) {
        join();
        throw IoError(std::string("Cannot start a thread: ") + error.code().message());
    } catch (...) {
        join();
        throw;
    }
}

WorkerPool::~WorkerPool()
{
    join();
}

void WorkerPool::join()
{
    m_stop.request_stop();
    // A thread blocked in a slow call (a hung network mount) sees the stop only when a signal
    // interrupts the call. A thread that has left body but is not joined may still be signalled.
    while (m_serving.load(std::memory_order_acquire) > 0) {
        for (std::thread& thread : m_threads)
            ThreadSignal::interrupt(thread.native_handle());
        std::this_thread::sleep_for(InterruptAgain);
    }
    for (std::thread& thread : m_threads)
        if (thread.joinable())
            thread.join();
    m_threads.clear();
}

} // namespace tolm
