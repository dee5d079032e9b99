#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tolm {

class Directory;
class SharedDescriptorBatch;

// The drive scanner's walk on several threads, with the very lines of the walk on one: a pool
// lists folders ahead of the walk, always the next ones in the walk's order that are not yet
// listed (depth first, each subtree before the next sibling), and queues the subfolders of each
// folder it lists, while the calling thread alone goes through the folders in that order and
// writes every line. What is queued or listed ahead is bounded; a folder still queued when the
// walk needs it is listed by the calling thread itself. Kills, the status and the failures
// happen on the calling thread at the folder where the sequential walk has them.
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

    struct Later {
        bool operator()(const Folder* a, const Folder* b) const;
    };

    void serve(std::stop_token stop);
    void list(Folder& folder, Worker& worker);
    void listed(Folder& folder);
    void walk(Folder& folder, std::string& line, std::size_t depth);
    void release(Folder& parent, bool all);
    Folder& await(Folder& parent, std::size_t index);

    const std::size_t m_maxLineLength;
    const unsigned m_threadCount;
    const Directory* m_root = nullptr;
    std::string m_rootLine;
    const Hooks* m_hooks = nullptr;
    std::unique_ptr<Worker> m_own; // the calling thread's, for the folders it lists itself
    std::shared_ptr<SharedDescriptorBatch> m_closer;

    std::mutex m_mutex;
    std::condition_variable_any m_work; // for the threads
    std::condition_variable_any m_ready; // for the walk
    // Guarded by m_mutex: released, to be listed, the first in the walk's order on top.
    std::priority_queue<Folder*, std::vector<Folder*>, Later> m_queue;
    unsigned m_idle = 0; // guarded by m_mutex: threads waiting for work
    std::atomic<std::size_t> m_queued { 0 }; // m_queue's size, for a look without the lock
    std::atomic<std::size_t> m_outstanding { 0 }; // released and not yet walked past
    std::atomic<const Folder*> m_waitingFor { nullptr }; // the folder the walk waits for
    std::atomic<std::size_t> m_readySinceWait { 0 };
    std::atomic<bool> m_awaitedReady { false }; // set by its lister while the walk waits
};

} // namespace tolm
