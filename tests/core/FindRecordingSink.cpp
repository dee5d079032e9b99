/*
 * Turns sink calls into text events in one list guarded by a mutex. Readers copy the list under
 * the lock and filter the copy by prefix, so a test may look while the job's thread still records.
 */
#include "FindRecordingSink.h"

namespace tolm {

void FindRecordingSink::showMessage(BoxKind kind, const std::string& text)
{
    const char* name = kind == BoxKind::Error ? "error" : kind == BoxKind::Plain ? "plain" : "info";
    record("box " + std::string(name) + " " + text);
}

void FindRecordingSink::record(std::string event)
{
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
    }
    // Runs after the lock is released: a hook that calls events() would otherwise lock the same
    // non-recursive mutex twice.
    if (hook)
        hook(event);
}

std::vector<std::string> FindRecordingSink::events() const
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

void FindRecordingSink::clear()
{
    std::lock_guard lock(m_mutex);
    m_events.clear();
}

std::vector<std::string> FindRecordingSink::entries() const
{
    std::vector<std::string> out;
    for (const std::string& event : events()) {
        if (event.starts_with("entry "))
            out.push_back(event.substr(6));
    }
    return out;
}

std::vector<std::string> FindRecordingSink::milestones() const
{
    std::vector<std::string> out;
    for (const std::string& event : events()) {
        // An emptied status is dropped, while another text, such as "status Done", stays.
        if (!event.starts_with("entry ") && !event.starts_with("count ") && event != "step"
            && event != "status " && event != "status Working")
            out.push_back(event);
    }
    return out;
}

} // namespace tolm
