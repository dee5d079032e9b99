#pragma once

#include "DirectorySearch.h"
#include "MountLines.h"
#include "WorkerPool.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tolm {

class DriveMap;
class LineReader;
class WildcardMask;

// Searches the folders of the directory list for the find job a little ahead of it, on a few
// threads, so that the system lists several folders at once, and hands them to the job one by
// one in the list's order. Reading the list stays on the job's thread. The folders go to the
// threads in chunks of consecutive lines, with one wake-up per chunk; the job, when it catches
// up with them, is woken once the chunk is searched, or after a short while for each folder. Each
// thread searches its chunk in one session (DirectorySearch::session), so a folder below the one
// before it is opened relative to it.
class FindFolderLister {
public:
    // One folder line and the names in it that match the mask and can be written as entries,
    // in the order the system listed them.
    struct Folder {
        std::string line;
        std::string names; // back to back
        std::vector<std::uint32_t> ends; // where each name ends in names

        std::string_view name(std::size_t i) const;
    };

    // Every reference must outlive the lister; search must be safe to call from several threads.
    // A kill of the calling thread's job stops the lister's threads too. Throws IoError when a
    // thread cannot be started, after stopping those that were.
    FindFolderLister(const DriveMap& drives, DirectorySearch& search, const WildcardMask& mask,
        LineReader& list, unsigned threads);
    // Stops the threads and waits for them.
    ~FindFolderLister();
    FindFolderLister(const FindFolderLister&) = delete;
    FindFolderLister& operator=(const FindFolderLister&) = delete;

    // The next folder of the list, null at its end, valid until the next call. Throws what
    // reading the list threw once every folder before has been handed out, what a thread failed
    // with outside a search (std::bad_alloc), and JobKilled when the job is killed while it
    // waits.
    const Folder* next();

private:
    struct Chunk {
        std::vector<Folder> folders;
        std::exception_ptr readError; // after the folders
        // How many of the folders have been searched; no thread touches those any more.
        std::atomic<std::size_t> listed { 0 };
    };

    void readAhead();
    void serve();
    void list(DirectorySearch::Session& session, Folder& folder, std::stop_token stop);
    void fail(std::exception_ptr failure) noexcept;

    const DriveMap& m_drives;
    // Other filesystems below each drive, read when the search starts: their lines are passed
    // over (their files are the other drive's, and a stalled one would hang the search).
    std::array<MountLines, 26> m_mountLines;
    DirectorySearch& m_search;
    const WildcardMask& m_mask;
    LineReader& m_list;
    bool m_listEnded = false;

    // Chunks read and not yet handed out wholly, in the list's order (the job's thread only).
    std::deque<std::unique_ptr<Chunk>> m_ahead;
    std::size_t m_nextFolder = 0; // in m_ahead.front()

    std::mutex m_mutex;
    std::condition_variable_any m_workReady; // for the threads
    std::condition_variable_any m_chunkDone; // for the job
    std::deque<Chunk*> m_work; // guarded by m_mutex: chunks for the threads to list
    // Set by the job, under the mutex, while it waits: the chunk and the number of its folders
    // searched that it waits for. Only a thread that brings that about takes the mutex to wake
    // it.
    std::atomic<const Chunk*> m_waitChunk { nullptr };
    std::atomic<std::size_t> m_waitFor { 0 };

    std::exception_ptr m_failure; // guarded by m_mutex
    std::atomic<bool> m_failed { false };

    unsigned m_threadCount;
    std::unique_ptr<WorkerPool> m_pool; // last, so that its threads go first
};

} // namespace tolm
