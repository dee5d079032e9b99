/*
 * Keeps one string behind a mutex; readers get a copy, so nothing they hold outlives the lock.
 */
#include "QtApplicationTitle.h"

namespace tolm {

void QtApplicationTitle::setTitle(const std::string& title)
{
    std::lock_guard lock(m_mutex);
    m_title = title;
}

void QtApplicationTitle::showProgress(const std::string&) { }

std::string QtApplicationTitle::title() const
{
    std::lock_guard lock(m_mutex);
    return m_title;
}

} // namespace tolm
