/*
 * Requests are stored whole under one mutex and turned into command line text only when somebody
 * reads them. The three readers are views of the same list, and each returns a copy that later
 * runs do not change.
 */
#include "RecordingCommandLine.h"

namespace tolm {

void RecordingCommandLine::run(const CommandRequest& request, ShowMode show)
{
    std::lock_guard lock(m_mutex);
    // Keeps the request itself, not its text, so that requests() can return it in full.
    m_calls.emplace_back(request, show);
}

std::vector<RecordingCommandLine::Call> RecordingCommandLine::calls() const
{
    std::lock_guard lock(m_mutex);
    std::vector<Call> out;
    for (const auto& [request, show] : m_calls)
        out.push_back({ request.commandLine(), show });
    return out;
}

std::vector<std::string> RecordingCommandLine::commandLines() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const auto& call : m_calls)
        out.push_back(call.first.commandLine());
    return out;
}

std::vector<CommandRequest> RecordingCommandLine::requests() const
{
    std::lock_guard lock(m_mutex);
    std::vector<CommandRequest> out;
    for (const auto& call : m_calls)
        out.push_back(call.first);
    return out;
}

void RecordingCommandLine::clear()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

} // namespace tolm
