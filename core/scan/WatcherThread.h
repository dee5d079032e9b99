#pragma once

#include "DriveMap.h"
#include "ProcessLock.h"
#include "ScanRecord.h"
#include "UniqueFd.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace tolm {

// The watcher of the list (ListWatcher) on a thread of its own, for a process that does other
// things meanwhile (the tray): the one watcher of its directory of files while it lives.
class WatcherThread {
public:
    // Called on the watcher's thread with how fresh the list is, once the watches are set and
    // after each revision: the folders watched and the last full scan's record.
    using Freshness
        = std::function<void(std::size_t watched, const std::optional<ScanRecord>& lastScan)>;

    // Starts watching the list in windowsDirectory with the drives, the home folder's tree
    // first; nothing when there is no list yet or another process watches it already.
    static std::unique_ptr<WatcherThread> start(
        DriveMap drives, std::string windowsDirectory, std::string home, Freshness freshness);

    // Stops the watcher, a revision or rescan under way included, and waits for its thread.
    ~WatcherThread();
    WatcherThread(const WatcherThread&) = delete;
    WatcherThread& operator=(const WatcherThread&) = delete;

private:
    WatcherThread() = default;
    void run(std::stop_token stop, DriveMap drives, std::string windowsDirectory, std::string home,
        Freshness freshness);

    ProcessLock m_lock;
    UniqueFd m_stopRead;
    UniqueFd m_stopWrite;
    std::jthread m_thread;
};

} // namespace tolm
