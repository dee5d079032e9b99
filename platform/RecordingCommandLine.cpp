/*
 * Appends each call to one list, in call order, under m_mutex. The readers copy out while they
 * hold the lock, so a result they returned is not changed by a later run or clear.
 */
#include "RecordingCommandLine.h"

namespace tolm {

void RecordingCommandLine::run(const std::string& commandLine, ShowMode show)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back({ commandLine, show });
}

std::vector<RecordingCommandLine::Call> RecordingCommandLine::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::vector<std::string> RecordingCommandLine::commandLines() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const Call& call : m_calls)
        out.push_back(call.commandLine);
    return out;
}

void RecordingCommandLine::clear()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

} // namespace tolm
