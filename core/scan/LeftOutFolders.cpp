/*
 * Tallies the folders left out of a walk by reason and words the tally as a message. add() joins
 * parent line and name into one key of an ordered set, and report() splits it again at the NUL.
 * Each public method holds the one mutex throughout its work on the tally, so a report's counts
 * and names agree.
 */
#include "LeftOutFolders.h"

#include "DriveMap.h"
#include "ListLine.h"
#include "StandardError.h"
namespace tolm {

void LeftOutFolders::add(Why why, std::string_view parentLine, std::string_view name)
{
    std::string key;
    key.reserve(parentLine.size() + 1 + name.size());
    key.append(parentLine);
    // NUL sorts below every other byte, so the set orders by parent line first, then by name.
    key += '\0';
    key.append(name);
    std::lock_guard lock(m_mutex);
    Kept& kept = m_kept[std::size_t(why)];
    ++kept.count;
    // The folder is counted already; a key not below the largest of a full set cannot be among the
    // smallest.
    if (kept.first.size() == NamedAtMost && key >= *kept.first.rbegin())
        return;
    kept.first.insert(std::move(key));
    // A duplicate key leaves the size unchanged, so nothing is dropped for it.
    if (kept.first.size() > NamedAtMost)
        kept.first.erase(std::prev(kept.first.end()));
}

std::uint64_t LeftOutFolders::count(Why why) const
{
    std::lock_guard lock(m_mutex);
    return m_kept[std::size_t(why)].count;
}

std::string LeftOutFolders::report(char letter, const DriveMap& drives) const
{
    std::lock_guard lock(m_mutex);
    std::string out;
    for (Why why : { Why::Name, Why::Length }) {
        const Kept& kept = m_kept[std::size_t(why)];
        if (kept.count == 0)
            continue;
        const bool one = kept.count == 1;
        out += (out.empty() ? "" : "\n") + std::to_string(kept.count)
            + (one ? " folder" : " folders") + " of " + std::string { letter, ':' }
            + (one ? " is" : " are") + " left out with everything below "
            + (one ? "it: " : "them: ");
        out += why == Why::Name
            ? "a list line cannot hold a name with a backslash or a control character"
            : "the path would pass the system's limit of " + std::to_string(PathLengthLimit)
                + " bytes";
        for (const std::string& key : kept.first) {
            const std::size_t nul = key.find('\0');
            const std::string parentLine = key.substr(0, nul);
            out += "\n  ";
            out += printable(drives.hostPath(parentLine).value_or(parentLine));
            if (out.back() != '/')
                out += '/';
            out += printable(std::string_view(key).substr(nul + 1));
        }
        // With 25 counted and 20 kept, this adds "and 5 more".
        if (kept.count > kept.first.size())
            out += "\n  and " + std::to_string(kept.count - kept.first.size()) + " more";
    }
    return out;
}

void LeftOutFolders::clear()
{
    std::lock_guard lock(m_mutex);
    m_kept = {};
}

} // namespace tolm
