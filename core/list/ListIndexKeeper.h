#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace tolm {

// Keeps the index of a directory list current from a thread of its own, for the processes that
// live long (the window and the tray, the search provider, a watcher of the list): it looks at
// the list every interval, and after each change it is told of, and makes the index anew
// (ListIndexBuilder) when the one in place is missing, stale or damaged. Changes that come
// closer together than the interval are made up for by one new index. Until then readers find
// the old index stale and read the list whole.
class ListIndexKeeper {
public:
    // Looks at once, then every interval. OnlyWhenTold looks at once and then after each change
    // it is told of, never by a timer: for a process that is told of every list it cares about
    // (a watcher of the list, which must not wake while nothing changes).
    static constexpr std::chrono::milliseconds OnlyWhenTold { 0 };
    explicit ListIndexKeeper(
        std::string listPath, std::chrono::milliseconds interval = std::chrono::milliseconds(2000));
    // Stops the thread; an index being made is given up (the one in place stays).
    ~ListIndexKeeper();
    ListIndexKeeper(const ListIndexKeeper&) = delete;
    ListIndexKeeper& operator=(const ListIndexKeeper&) = delete;

    // The list was changed in this process (a splice, a scan): the index is looked at within
    // one interval. Never waits.
    void listChanged();

    // How many indexes the keeper has made, for tests.
    std::uint64_t made() const;

private:
    void run(std::stop_token stop);
    void keepCurrent();

    const std::string m_listPath;
    const std::chrono::milliseconds m_interval;
    // How long the rest of a burst of changes is let in before the list is looked at.
    const std::chrono::milliseconds m_settle;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    bool m_changed = true;
    std::uint64_t m_made = 0;
    std::jthread m_thread;
};

} // namespace tolm
