/*
 * Keeps the first lines added and joins them on demand.
 */
#include "CappedReport.h"

namespace tolm {

void CappedReport::add(std::string line)
{
    // Counting goes on past the limit: 25 lines keep 20 and report 5 more.
    if (m_count++ < MaxListed)
        m_listed.push_back(std::move(line));
}

std::string CappedReport::text() const
{
    std::string text;
    for (const std::string& line : m_listed)
        text += (text.empty() ? "" : "\n") + line;
    if (m_count > m_listed.size())
        text += "\nand " + std::to_string(m_count - m_listed.size()) + " more";
    return text;
}

} // namespace tolm
