#pragma once

#include "ListIndex.h"
#include "UniqueFd.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace tolm {

class ListIndexBuilder;
class ReplacementFile;

// Makes the index of a list while the list is being written, so that the writer never waits for
// it and little is left to do once the list is whole. A thread of its own reads back, in order,
// the bytes that the writer says are in the file, and cuts them into parts of whole blocks,
// which worker threads index (ListIndexBuilder) and it joins in order. Once told the list's end,
// it stamps the file that it read (ListIndex::stampOf) and writes the index beside its place,
// which commit() then puts in place: the very index that ListIndexBuilder::buildFor makes of
// the finished list.
class ListIndexFeed {
public:
    // listFd: the list being written; the feed reads it through a descriptor of its own.
    // workers: the threads that index the parts (at least 1); a part ends at the first end of
    // ListIndexBuilder::PartBlocks blocks past partBytes. Throws IoError when the file cannot be
    // opened again, std::system_error when the threads cannot be had.
    ListIndexFeed(int listFd, unsigned workers, std::uint64_t partBytes = DefaultPartBytes);
    ~ListIndexFeed();
    ListIndexFeed(const ListIndexFeed&) = delete;
    ListIndexFeed& operator=(const ListIndexFeed&) = delete;

    // bytes more are in the file, after those told before.
    void written(std::uint64_t bytes);

    // No more bytes come: the index of the list will go to indexPath. Does not wait.
    void end(const std::string& indexPath);

    // After end(): waits for the index and puts it in place. Throws what a thread failed with
    // (IoError, std::bad_alloc), IoError when the file did not hold just the bytes told, and
    // JobKilled when the calling thread's job is killed; nothing is then put in place.
    void commit();

    static constexpr std::uint64_t DefaultPartBytes = 4 << 20;

private:
    struct Part {
        std::uint64_t begin;
        std::uint64_t end;
    };

    void join(std::stop_token stop);
    void index(std::stop_token stop);
    // Tells the lines of the bytes read from m_read on, and cuts a part where one may end.
    void cut(const char* bytes, std::size_t size);
    void addPart(std::uint64_t end);
    void fail(std::exception_ptr failure);

    UniqueFd m_fd;
    const std::uint64_t m_partBytes;
    const unsigned m_workerCount;
    // The joining thread's:
    std::unique_ptr<ListIndexBuilder> m_whole;
    std::uint64_t m_read = 0;
    std::uint64_t m_lines = 0; // ended by a CR so far
    bool m_afterCr = false;
    std::optional<std::uint64_t> m_ctrlZ; // where the list ends before the file does
    std::uint64_t m_partBegin = 0;
    bool m_allCut = false;
    std::size_t m_joined = 0; // parts

    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    // Guarded by m_mutex:
    std::uint64_t m_written = 0;
    std::optional<std::string> m_indexPath; // set by end()
    std::vector<Part> m_parts; // cut so far
    std::size_t m_taken = 0; // parts that a worker has taken
    std::size_t m_unjoined = 0; // taken, and not yet joined
    std::map<std::size_t, std::unique_ptr<ListIndexBuilder>> m_indexed; // not yet joined
    bool m_ended = false; // the joining thread is done
    std::exception_ptr m_failure;
    std::unique_ptr<ReplacementFile> m_index; // written, not yet in place

    // Last: they stop before the rest goes.
    std::vector<std::jthread> m_workers;
    std::jthread m_joiner;
};

} // namespace tolm
