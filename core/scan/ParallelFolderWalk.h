#pragma once

#include "WalkOutput.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tolm {

class Directory;
class FolderExclusions;
class LeftOutFolders;

// The drive scanner's walk on several threads, with the very lines of the walk on one. Each
// thread walks a subtree depth first, as the sequential walk does, opening each folder below the
// one above it (or, as that walk does, telling one without subfolders from its link count), with
// a table of descriptors of its own where the system allows; a thread without work takes over
// the next folder still waiting in another thread's walk, preferring the one whose lines are
// being written and the folders nearest the root. Each thread's lines wait in an output
// of their own until the calling thread, which writes every line in depth-first order, gets to
// them; what waits in memory is bounded by the output's limits, the rest waits in a scratch file.
// The status, kills and failures happen on the calling thread at the folder where the sequential
// walk has them; a thread that cannot be started, or one that fails outside any folder (out of
// memory), ends the walk with its error.
class ParallelFolderWalk {
public:
    struct ScannerSide {
        // Shown for each folder line just before it is written; may be empty.
        std::function<void(const std::string& line)> status;
        // Writes whole list lines, each ended by CR LF.
        std::function<void(std::string_view lines)> write;
        // Whether line is another filesystem's mount point (listed, not entered), and in
        // nearMount whether one lies further below it. Called on any thread.
        std::function<bool(const std::string& line, bool& nearMount)> isMountPoint;
        // Where the folders go that no line can hold (any thread); may be null.
        LeftOutFolders* leftOut = nullptr;
        // Told of a folder whose listing failed (listingFailed), which is left out with its
        // subtree. Called on any thread.
        std::function<void(const std::string& line, int error)> unreadable;
    };

    // The number of threads that walk: one per core that the process may run on, at most 16,
    // fewer when the limit of open files is low; 1 means the sequential walk.
    static unsigned defaultThreads();

    // threads (at least 2) that walk, folders whose list line would pass maxLineLength left out
    // and those that exclusions (which must outlive the walk) leave out; lines that do not fit in
    // limits wait in a file without a name in scratchDirectory. The threads run only during run().
    ParallelFolderWalk(unsigned threads, std::size_t maxLineLength,
        const FolderExclusions& exclusions, std::string scratchDirectory,
        WalkOutput::Limits limits = {});
    ~ParallelFolderWalk();
    ParallelFolderWalk(const ParallelFolderWalk&) = delete;
    ParallelFolderWalk& operator=(const ParallelFolderWalk&) = delete;

    // Walks below root, whose list line is line (a root line, written by the caller). Throws
    // JobKilled when the calling thread's job is killed, IoError where the sequential walk
    // throws it and when a thread cannot be started, what the scanner side throws, and what a
    // thread failed with (std::bad_alloc).
    void run(const Directory& root, const std::string& line, bool nearMount,
        const ScannerSide& scannerSide);

    // How much the last run kept waiting.
    WalkOutput::Stats stats() const { return m_stats; }

private:
    struct Frame;
    struct Task;
    struct Worker;
    enum class Steal { Taken, Nothing, NoRoom };

    void serve(Worker& worker);
    bool takeTask(Worker& worker, Task& task);
    bool stealAny(Worker& thief, Task& task);
    Steal stealFrom(Worker& victim, Worker& thief, Task& task);
    void offerWork();
    void runTask(Worker& worker, Task& task);
    void takeSiblings(Worker& worker, Task& task);
    void walk(Worker& worker);
    void enter(Worker& worker, const Frame* parent, const char* name, const std::string& line,
        std::size_t parentLength, std::size_t depth, bool parentNearMount);
    int list(Worker& worker, Frame& frame, const Directory& directory, std::string_view line,
        std::size_t separator) const;
    void push(Worker& worker, Frame& frame);
    void abandon(Worker& worker);
    void readLines(std::string_view lines);

    const std::size_t m_maxLineLength;
    const FolderExclusions& m_exclusions;
    const unsigned m_threadCount;
    const std::string m_scratchDirectory;
    const WalkOutput::Limits m_limits;
    WalkOutput::Stats m_stats;
    const Directory* m_root = nullptr;
    const ScannerSide* m_scannerSide = nullptr;
    std::string m_rootLine;
    bool m_rootNearMount = false;
    // Declared in this order so that the workers go before what they write into.
    std::unique_ptr<WalkOutput> m_output;
    WalkOutput::Segment* m_rootSegment = nullptr;
    std::size_t m_keptOpen = 0; // folders that each thread keeps open on its way down
    int m_scratch = -1; // the output's scratch file, made before the threads start
    std::vector<std::unique_ptr<Worker>> m_workers;
    std::string m_statusLine;

    std::mutex m_idleMutex;
    std::condition_variable_any m_work; // for threads without work
    std::atomic<unsigned> m_idle { 0 }; // threads without work
    std::uint64_t m_offers = 0; // guarded by m_idleMutex: work offered to them so far
};

} // namespace tolm
