/*
 * Holds at most one waiting job beside the running one. A new query replaces the waiting job; the
 * thread, started on demand, takes it from there, runs its lookup unlocked and posts the end back
 * to the object's thread. Generations compared there show whether a newer query has come.
 */
#include "QueryWorker.h"

#include <QMetaObject>

namespace tolm {

QueryWorker::QueryWorker(QObject* parent)
    : QObject(parent)
{ }

QueryWorker::~QueryWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_waiting.reset();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void QueryWorker::run(Lookup lookup, Done done)
{
    const std::uint64_t generation = ++m_newest;
    std::optional<Job> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped = std::exchange(m_waiting, Job { generation, std::move(lookup), std::move(done) });
        if (!m_thread.joinable())
            m_thread = std::thread([this] { loop(); });
    }
    m_wake.notify_all();
    // Called after the lock is released, so done may itself call run without a deadlock.
    if (dropped)
        dropped->done(true);
}

void QueryWorker::loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || m_waiting; });
        if (m_quit)
            return;
        Job job = std::move(*m_waiting);
        m_waiting.reset();
        lock.unlock();
        if (job.lookup)
            job.lookup();
        // The end belongs to the main thread, which alone knows whether a newer query came.
        QMetaObject::invokeMethod(
            this,
            [this, generation = job.generation, done = std::move(job.done)] {
                finish(generation, done);
            },
            Qt::QueuedConnection);
        lock.lock();
    }
}

void QueryWorker::finish(std::uint64_t generation, const Done& done)
{
    // If query 2 was started while 1 was running, 1 ends with m_newest at 2 and is superseded.
    done(generation != m_newest);
}

} // namespace tolm
