/*
 * Runs searches on one background thread that sleeps until a text is pending. A request stores its
 * text under the mutex and wakes the thread, which copies what it needs, searches unlocked and
 * queues the answer to the thread that the object lives in. Outdated work is dropped in two ways:
 * a stop token ends a running search early, and a generation number rejects an answer that was
 * already queued.
 */
#include "MatchWorker.h"

namespace tolm {

MatchWorker::MatchWorker(MatchQuery query, std::size_t limit, QObject* parent)
    : QObject(parent)
    , m_limit(limit)
    , m_query(std::move(query))
{ }

// The quit flag is set under the mutex so that the thread can't test it, miss the change and then
// sleep through the wake-up. The join has to finish before the members go, since run() uses them.
// Without any request there is no thread to join.
MatchWorker::~MatchWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_stop.request_stop();
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

// A search under way keeps its own copy of the old query; the new one serves the next text taken
// up.
void MatchWorker::setQuery(MatchQuery query)
{
    std::lock_guard lock(m_mutex);
    m_query = std::move(query);
}

void MatchWorker::request(const std::string& text)
{
    {
        std::lock_guard lock(m_mutex);
        // Overwrites a text that the thread has not taken up yet. If "a" is being searched when
        // "ab" and then "abc" arrive, "ab" is never searched.
        m_pending = text;
        ++m_generation;
        m_stop.request_stop();
        // A stop request can't be undone, so each request needs a fresh source. The older search
        // still holds a token of the old one and sees the stop.
        m_stop = std::stop_source();
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_one();
}

void MatchWorker::cancel()
{
    std::lock_guard lock(m_mutex);
    m_pending.reset();
    // Outdates an answer that is already queued for delivery, which the stop request alone could
    // not hold back.
    ++m_generation;
    m_stop.request_stop();
}

void MatchWorker::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || m_pending; });
        if (m_quit)
            return;
        // Emptying m_pending lets the next wait sleep instead of searching the same text again.
        // The text, generation, token and query are all taken under one lock, so they belong to
        // the same request.
        const std::string text = std::exchange(m_pending, std::nullopt).value();
        const std::uint64_t generation = m_generation;
        const std::stop_token stop = m_stop.get_token();
        const MatchQuery query = m_query;
        // The search runs unlocked, so that request() and cancel() don't have to wait for it.
        lock.unlock();
        MatchAnswer answer;
        if (query) {
            try {
                answer = query(text, m_limit, stop);
            } catch (const std::exception&) {
                answer = {}; // a read error: no folders to show
            }
        }
        // A stopped search may have returned a partial answer, so it isn't sent. A missing query
        // or a failed one still sends an empty answer, which tells the receiver that the search
        // has ended.
        if (!stop.stop_requested()) {
            QMetaObject::invokeMethod(
                this,
                [this, generation, text, answer = std::move(answer)] {
                    deliver(generation, text, answer);
                },
                Qt::QueuedConnection);
        }
        lock.lock();
    }
}

// Runs in the object's own thread, by way of the queued call. If the answer carries generation 4
// and a request or a cancel has since raised the counter to 5, nothing is emitted. The counter is
// atomic because it is read here without the mutex.
void MatchWorker::deliver(
    std::uint64_t generation, const std::string& text, const MatchAnswer& answer)
{
    // A request made while this answer was on its way outdates it.
    if (generation == m_generation)
        Q_EMIT answered(text, answer);
}

} // namespace tolm
