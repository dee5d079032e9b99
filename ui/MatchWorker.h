#pragma once

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace tolm {

// What a search for the folders that match a typed text found.
struct MatchAnswer {
    bool noList = false; // the directory list could not be opened
    std::vector<std::string> lines; // list lines in the lookup's order
    std::optional<std::size_t> total; // all the matches, when the query counted them
};

// Finds at most limit folders for text. Runs on the worker's thread and should return early
// once a stop is requested (its answer is then dropped). May throw; a throw counts as no
// folders.
using MatchQuery
    = std::function<MatchAnswer(const std::string& text, std::size_t limit, std::stop_token stop)>;

// Runs a match query away from the main thread, one text at a time: a newer request stops the
// older one, and only the answer to the newest request is delivered, on the main thread.
// request() and cancel() never wait for the query.
class MatchWorker : public QObject {
    Q_OBJECT

public:
    MatchWorker(MatchQuery query, std::size_t limit, QObject* parent = nullptr);
    // Stops a running query and waits for its thread.
    ~MatchWorker() override;

    void setQuery(MatchQuery query);

    // Main thread only.
    void request(const std::string& text);
    // Drops the pending or running request; nothing is delivered for it.
    void cancel();

Q_SIGNALS:
    // The answer to the newest request, unless a later request or a cancel came first.
    void answered(const std::string& text, const tolm::MatchAnswer& answer);

private:
    void run();
    void deliver(std::uint64_t generation, const std::string& text, const MatchAnswer& answer);

    const std::size_t m_limit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    MatchQuery m_query; // under m_mutex
    std::optional<std::string> m_pending; // under m_mutex
    bool m_quit = false; // under m_mutex
    std::stop_source m_stop; // of the newest request; under m_mutex
    std::atomic<std::uint64_t> m_generation { 0 }; // of the newest request
    std::thread m_thread; // started at the first request
};

} // namespace tolm
