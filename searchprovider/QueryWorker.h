#pragma once

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace tolm {

// Runs the desktop searches' lookups away from the bus's thread, one at a time, so that the
// provider keeps answering while the list is read. Only the newest query counts: one that a
// newer query finds still waiting is dropped at once, and one that was running when a newer
// came is told superseded when it ends, so that its answer can be left empty.
class QueryWorker : public QObject {
    Q_OBJECT

public:
    // The lookup, run on the worker's thread.
    using Lookup = std::function<void()>;
    // The end of a query, run on the worker object's thread: superseded when a newer query came.
    using Done = std::function<void(bool superseded)>;

    explicit QueryWorker(QObject* parent = nullptr);
    // Waits for a running lookup; one still waiting is dropped unheard.
    ~QueryWorker() override;

    // Main thread only.
    void run(Lookup lookup, Done done);

private:
    struct Job {
        std::uint64_t generation;
        Lookup lookup;
        Done done;
    };
    void loop();
    void finish(std::uint64_t generation, const Done& done);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Job> m_waiting; // under m_mutex
    bool m_quit = false; // under m_mutex
    std::uint64_t m_newest = 0; // main thread only
    std::thread m_thread; // started with the first query
};

} // namespace tolm
