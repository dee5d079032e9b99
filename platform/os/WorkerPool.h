#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

namespace tolm {

// Threads that work for one job: started together, stopped with the job, always joined. Each
// runs body(index) with the pool's stop as its kill token, so its kill points and waits end when
// the pool stops; a kill of the job that made the pool stops it too.
class WorkerPool {
public:
    // Starts one thread running body; throws std::system_error when the thread cannot start.
    using Launcher = std::function<std::thread(std::function<void()> body)>;

    // The cores this process may run on (the affinity mask that taskset sets), at least 1.
    static unsigned affinityCores();

    // Replaces how threads are started (an empty launcher restores std::thread) and returns the
    // one before. For tests that refuse a thread; not for use while a pool starts.
    static Launcher setLauncher(Launcher launcher);

    // Starts threads running body(0) to body(threads - 1). An exception that leaves body goes to
    // failed, on that thread; failed must not throw. When a thread cannot be started, those
    // already started are stopped and joined, and IoError says why.
    WorkerPool(unsigned threads, std::function<void(unsigned index)> body,
        std::function<void(std::exception_ptr failure)> failed);
    // Stops the threads and waits for them, interrupting slow system calls they are in.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned size() const { return unsigned(m_threads.size()); }
    void stop() { m_stop.request_stop(); }

private:
    void join();

    std::stop_source m_stop;
    std::unique_ptr<std::stop_callback<std::function<void()>>> m_killLink;
    std::function<void(unsigned)> m_body;
    std::function<void(std::exception_ptr)> m_failed;
    std::atomic<unsigned> m_serving { 0 }; // threads that have not left body yet
    std::vector<std::thread> m_threads;
};

} // namespace tolm
