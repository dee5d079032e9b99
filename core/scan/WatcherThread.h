#pragma once

#include "DriveMap.h"
#include "ScanRecord.h"
#include "UniqueFd.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace tolm {

// The watcher of the list (ListWatcher) on a thread of its own, for a process that does other
// things meanwhile (the tray): the one watcher of its directory of files while it lives. Until
// it can watch (no list yet, or another process watches it) it waits for the files of the
// directory to change, without waking otherwise, and then takes over.
class WatcherThread {
public:
    // Called on the watcher's thread with how fresh the list is, once the watches are set and
    // after each revision: the folders watched and the last full scan's record.
    using Freshness
        = std::function<void(std::size_t watched, const std::optional<ScanRecord>& lastScan)>;

    struct Hooks {
        Freshness freshness;
        // Called on the watcher's thread after each revision it put in place (the list's index
        // is to be made anew).
        std::function<void()> listReplaced;
    };

    // Keeps the list in windowsDirectory fresh with the drives, the home folder's tree first,
    // from the moment there is a list and no other process watches it. Nothing when the wait
    // itself cannot be had.
    static std::unique_ptr<WatcherThread> start(
        DriveMap drives, std::string windowsDirectory, std::string home, Hooks hooks);

    // Stops the watcher, a revision or rescan under way included, and waits for its thread.
    ~WatcherThread();
    WatcherThread(const WatcherThread&) = delete;
    WatcherThread& operator=(const WatcherThread&) = delete;

private:
    WatcherThread() = default;
    void run(std::stop_token stop, DriveMap drives, std::string windowsDirectory, std::string home,
        Hooks hooks);

    UniqueFd m_stopRead;
    UniqueFd m_stopWrite;
    std::jthread m_thread;
};

} // namespace tolm
