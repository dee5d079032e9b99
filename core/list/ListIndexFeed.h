#pragma once

#include "ListIndex.h"
#include "UniqueFd.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace tolm {

class ListIndexBuilder;
class ReplacementFile;

// Makes the index of a list while the list is being written: a thread of its own reads back,
// in order, the bytes that the writer says are in the file, and hands them to a
// ListIndexBuilder. The writer never waits for it. Once told the list's end, the thread reads
// the rest, stamps the file that it read (ListIndex::stampOf) and writes the index beside its
// place, which commit() then puts in place: the very index that ListIndexBuilder::buildFor
// makes of the finished list.
class ListIndexFeed {
public:
    // listFd: the list being written; the feed reads it through a descriptor of its own. Starts
    // the thread. Throws IoError when the file cannot be opened again, std::system_error when
    // no thread can be had.
    explicit ListIndexFeed(int listFd);
    ~ListIndexFeed();
    ListIndexFeed(const ListIndexFeed&) = delete;
    ListIndexFeed& operator=(const ListIndexFeed&) = delete;

    // bytes more are in the file, after those told before.
    void written(std::uint64_t bytes);

    // No more bytes come: the index of the list will go to indexPath. Does not wait.
    void end(const std::string& indexPath);

    // After end(): waits for the index and puts it in place. Throws what the thread failed with
    // (IoError, std::bad_alloc), IoError when the file did not hold just the bytes told, and
    // JobKilled when the calling thread's job is killed; nothing is then put in place.
    void commit();

private:
    void run(std::stop_token stop);

    UniqueFd m_fd;
    std::unique_ptr<ListIndexBuilder> m_builder;
    std::uint64_t m_read = 0; // by the thread
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::uint64_t m_written = 0; // guarded by m_mutex, as are the four below
    std::optional<std::string> m_indexPath; // set by end()
    bool m_ended = false; // the thread is done
    std::exception_ptr m_failure;
    std::unique_ptr<ReplacementFile> m_index; // written, not yet in place
    std::jthread m_thread; // last: it stops before the rest goes
};

} // namespace tolm
