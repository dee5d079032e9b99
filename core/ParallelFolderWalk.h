#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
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

class Directory;
class SharedDescriptorBatch;

// The drive scanner's walk on several threads, with the very lines of the walk on one: a pool
// lists the subfolders of the folder that the walk is in ahead of it, in the order the walk will
// need them (the subfolders of a deeper folder first), while the calling thread alone goes
// through the folders depth first, each subtree before the next sibling, and writes every line.
// What is listed ahead is bounded; a folder still waiting when the walk needs it is listed by
// the calling thread itself. Kills, the status and the failures happen on the calling thread at
// the folder where the sequential walk has them.
class ParallelFolderWalk {
public:
    struct Hooks {
        // Appends the name (after a backslash unless separator is 0) to line and writes it.
        std::function<void(std::string& line, std::size_t separator, std::string_view name)> write;
        // Whether line is another filesystem's mount point (listed, not entered), and in
        // nearMount whether one lies further below it.
        std::function<bool(const std::string& line, bool& nearMount)> isMountPoint;
    };

    // The number of threads that list for the walk: one per core, at most 16, fewer when the
    // limit of open files is low; 1 means the sequential walk.
    static unsigned defaultThreads();

    // threads (at least 2) that list, folders whose list line would pass maxLineLength left out.
    // The threads run only during run().
    ParallelFolderWalk(unsigned threads, std::size_t maxLineLength);
    ~ParallelFolderWalk();
    ParallelFolderWalk(const ParallelFolderWalk&) = delete;
    ParallelFolderWalk& operator=(const ParallelFolderWalk&) = delete;

    // Walks below root, whose list line is line (a root line; restored on return). Throws
    // JobKilled when the calling thread's job is killed, IoError where the sequential walk
    // throws it, and what the hooks throw.
    void run(const Directory& root, std::string& line, bool nearMount, const Hooks& hooks);

private:
    struct Folder;
    struct Worker;
    class Threads;

    void serve(std::stop_token stop);
    void list(Folder& folder, Worker& worker) const;
    void listed(Folder& folder);
    void walk(Folder& folder, std::string& line, std::size_t depth, bool nearMount);
    void release(Folder& parent, std::size_t from, const std::string& line, std::size_t depth,
        bool nearMount);
    Folder& await(Folder& parent, std::size_t index, const std::string& line, std::size_t depth,
        bool nearMount);

    const std::size_t m_maxLineLength;
    const unsigned m_threadCount;
    const Directory* m_root = nullptr;
    const Hooks* m_hooks = nullptr;
    std::unique_ptr<Worker> m_own; // the calling thread's, for the folders it lists itself
    std::shared_ptr<SharedDescriptorBatch> m_closer;

    std::mutex m_mutex;
    std::condition_variable_any m_work; // for the threads
    std::condition_variable_any m_ready; // for the walk
    std::deque<Folder*> m_queue; // guarded by m_mutex: released, to be listed, next first
    unsigned m_idle = 0; // guarded by m_mutex: threads waiting for work
    std::atomic<std::size_t> m_queued { 0 }; // m_queue's size, for a look without the lock
    std::atomic<std::size_t> m_outstanding { 0 }; // released and not yet walked past
    std::atomic<const Folder*> m_waitingFor { nullptr }; // the folder the walk waits for
    std::atomic<std::size_t> m_readySinceWait { 0 };
    std::atomic<bool> m_awaitedReady { false }; // set by its lister while the walk waits
};

} // namespace tolm
