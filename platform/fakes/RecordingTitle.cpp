/*
 * Appends titles under a mutex, repeats included, and returns a copy of the list to the reader.
 */
#include "RecordingTitle.h"

namespace tolm {

void RecordingTitle::setTitle(const std::string& title)
{
    std::lock_guard lock(m_mutex);
    m_titles.push_back(title);
}

void RecordingTitle::showProgress(const std::string&) { }

std::vector<std::string> RecordingTitle::titles() const
{
    std::lock_guard lock(m_mutex);
    return m_titles;
}

} // namespace tolm
