#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tolm {

// An auto-reset event: set() lets one waiter through (or the next one to wait), and the wait
// resets it. A set() that comes before the wait is not lost.
class SpawnEvent {
public:
    void set();
    void reset();

    // Waits until the event is set, for at most timeoutMs milliseconds (negative: no limit).
    // Returns true when it was set, and resets it.
    bool waitFor(std::int32_t timeoutMs);

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_set = false;
};

} // namespace tolm
