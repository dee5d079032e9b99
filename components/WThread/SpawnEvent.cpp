/*
 * Keeps one flag under a mutex, so repeated set() calls before a wait let only one waiter through.
 */
#include "SpawnEvent.h"

#include <chrono>

namespace tolm {

void SpawnEvent::set()
{
    {
        std::lock_guard lock(m_mutex);
        m_set = true;
    }
    m_cv.notify_one();
}

void SpawnEvent::reset()
{
    std::lock_guard lock(m_mutex);
    m_set = false;
}

bool SpawnEvent::waitFor(std::int32_t timeoutMs)
{
    std::unique_lock lock(m_mutex);
    const auto isSet = [this] { return m_set; };
    if (timeoutMs < 0)
        m_cv.wait(lock, isSet);
    else if (!m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSet))
        return false;
    // Still under the lock, so no second waiter can take the same set().
    m_set = false;
    return true;
}

} // namespace tolm
